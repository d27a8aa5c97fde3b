# Cross-compiles for 64-bit Windows with MinGW-w64 (the POSIX-threads flavour,
# whose C++ runtime has std::thread and friends) and runs the results through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BWK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BWK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BWK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BWK_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${BWK_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${BWK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test and gtest_discover_tests run the .exe files through this.
find_program(BWK_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BWK_WINE})
