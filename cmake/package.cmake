# The downloads for players, packed by CPack (scripts/package.sh): the program,
# the plugin and the SDK library, the C++ runtime they share where the system
# has none, the licences of what they hold and the streamers' text (and on
# Windows a script that switches the game's Stats API on).
#   Windows, a ZIP:    everything beside brawlkeeper.exe, as Windows finds DLLs
#   Linux, a tarball:  bin/brawlkeeper, the two libraries in lib/brawlkeeper/,
#                      found relative to the program wherever it is extracted
# Each archive holds one folder named as the archive.

if(WIN32)
  set(bwk_package_system windows)
  set(bwk_program_folder .)
  set(bwk_library_folder .)
  set(CPACK_GENERATOR ZIP)
else()
  set(bwk_package_system linux)
  set(bwk_program_folder bin)
  set(bwk_library_folder lib/brawlkeeper)
  set(CPACK_GENERATOR TGZ)
  # Relative to the installed files themselves, so that no path of the build
  # machine is kept. The plugin finds the SDK library the program has loaded
  # already; its own entry covers a host that loads it another way.
  set_target_properties(brawlkeeper PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/brawlkeeper")
  set_target_properties(Brawlkeeper PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS brawlkeeper RUNTIME DESTINATION ${bwk_program_folder})
# A DLL's import library is for linking against it, not for players.
install(TARGETS bwk_host_sim Brawlkeeper
  RUNTIME DESTINATION ${bwk_library_folder}
  LIBRARY DESTINATION ${bwk_library_folder}
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
if(WIN32)
  install(PROGRAMS ${BWK_WINDOWS_RUNTIME_DLLS} DESTINATION ${bwk_library_folder})
  # CPack strips the targets only; the runtime's debug information is most
  # of its size (libstdc++ is 24 MB with it, 4 MB without).
  foreach(dll ${BWK_WINDOWS_RUNTIME_DLLS})
    get_filename_component(dll_name ${dll} NAME)
    install(CODE "execute_process(COMMAND [==[${CMAKE_STRIP}]==] --strip-debug
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${bwk_library_folder}/${dll_name}\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

set(bwk_streamers_text ${CMAKE_BINARY_DIR}/package/README-streamers.txt)
set(BWK_PACKAGE_VERSION ${PROJECT_VERSION})
if(WIN32)
  set(bwk_newlines WIN32)
else()
  set(bwk_newlines UNIX)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/README-streamers.txt.in ${bwk_streamers_text}
  @ONLY NEWLINE_STYLE ${bwk_newlines})
install(FILES ${bwk_streamers_text} DESTINATION .)
if(WIN32)
  # Beside the program: a double-click switches the game's Stats API on.
  set(bwk_switch_on_script "${CMAKE_BINARY_DIR}/package/Switch on the Stats API.cmd")
  configure_file("${CMAKE_SOURCE_DIR}/packaging/Switch on the Stats API.cmd.in"
    "${bwk_switch_on_script}" @ONLY NEWLINE_STYLE WIN32)
  install(FILES "${bwk_switch_on_script}" DESTINATION ${bwk_program_folder})
endif()

# The licences, taken at install time from the Debian packages that provide
# what the download holds (cmake/install_licences.cmake). Boost is headers
# only but compiled into the plugin and the program.
set(bwk_licence_code "set(bwk_licence_staging [==[${CMAKE_BINARY_DIR}/package/licences]==])\n")
string(APPEND bwk_licence_code
  "include([==[${CMAKE_SOURCE_DIR}/cmake/install_licences.cmake]==])\n")
# bwk_licence(<what it covers> <a file of the package> [<licence stanza>])
function(bwk_licence covers owned)
  set(stanza "${ARGN}")
  string(APPEND bwk_licence_code
    "bwk_install_licence([==[${covers}]==] [==[${owned}]==] [==[${stanza}]==])\n")
  set(bwk_licence_code "${bwk_licence_code}" PARENT_SCOPE)
endfunction()
bwk_licence("Boost (Asio, Beast, JSON), compiled into the program and the plugin"
  ${BWK_BOOST_INCLUDE}/boost/version.hpp BSL-1.0)
if(WIN32)
  foreach(dll ${BWK_WINDOWS_RUNTIME_DLLS})
    get_filename_component(dll_name ${dll} NAME)
    bwk_licence(${dll_name} ${dll})
  endforeach()
  # The GCC runtime's licence refers to the system's copy of the GPL.
  string(APPEND bwk_licence_code "bwk_install_licence_text("
    "[==[the GNU GPL version 3, the terms the GCC runtime's licence refers to]==] "
    "/usr/share/common-licenses/GPL-3)\n")
endif()
string(APPEND bwk_licence_code "bwk_finish_licences()\n")
install(CODE "${bwk_licence_code}")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(bwk_package_processor x64)
else()
  set(bwk_package_processor ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_NAME brawlkeeper)
set(CPACK_PACKAGE_VENDOR Brawlkeeper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME
  brawlkeeper-${PROJECT_VERSION}-${bwk_package_system}-${bwk_package_processor})
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
include(CPack)
