# Cross-compiles for 64-bit Windows with MinGW-w64 (the POSIX-threads flavour,
# whose C++ runtime has std::thread and friends) and runs the results through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BWK_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(BWK_MINGW_CXX ${BWK_MINGW_TRIPLE}-g++-posix REQUIRED)
get_filename_component(bwk_mingw_bin ${BWK_MINGW_CXX} DIRECTORY)
set(CMAKE_C_COMPILER ${bwk_mingw_bin}/${BWK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BWK_MINGW_CXX})
set(CMAKE_RC_COMPILER ${bwk_mingw_bin}/${BWK_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${bwk_mingw_bin}/${BWK_MINGW_TRIPLE}-objdump)

# The target's headers and libraries: by default the triple's folder beside
# the compiler's own prefix; -DBWK_MINGW_ROOT=... for another layout.
get_filename_component(bwk_mingw_prefix ${bwk_mingw_bin} DIRECTORY)
find_path(BWK_MINGW_ROOT NAMES include/windows.h
  HINTS ${bwk_mingw_prefix}/${BWK_MINGW_TRIPLE} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT BWK_MINGW_ROOT)
  message(FATAL_ERROR "no MinGW-w64 root with include/windows.h beside ${BWK_MINGW_CXX}; "
    "set BWK_MINGW_ROOT")
endif()
set(CMAKE_FIND_ROOT_PATH ${BWK_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test and gtest_discover_tests run the .exe files under Wine, through a
# script that runs a program once more when Wine itself lost its server.
find_program(BWK_WINE wine REQUIRED)
get_filename_component(bwk_source_root ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${bwk_source_root}/scripts/wine-run.sh)
