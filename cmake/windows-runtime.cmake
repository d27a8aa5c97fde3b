# Puts the MinGW C++ runtime DLLs beside the programs, so the build folder runs
# as it is. Every program and the plugin link them dynamically: one C++ runtime
# in the process, shared by host and plugin as on the real host.
# BWK_WINDOWS_RUNTIME_DLLS lists the files found, for the download to ship.
set(BWK_WINDOWS_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    find_file(found_${dll} ${dll} PATH_SUFFIXES lib bin REQUIRED)
    set(found ${found_${dll}})
  endif()
  file(COPY ${found} DESTINATION ${CMAKE_BINARY_DIR})
  list(APPEND BWK_WINDOWS_RUNTIME_DLLS ${found})
endforeach()
