# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix threads variant, which has
# std::thread and std::mutex). Tests and the runner run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LW_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LW_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LW_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LW_MINGW_TRIPLE}-windres)

# Libraries come from the MinGW sysroot; the header-only ones from the build machine's packages
# (cmake/CrossHeaderLibraries.cmake).
set(CMAKE_FIND_ROOT_PATH /usr/${LW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The programs and tests are started through Wine.
find_program(LW_WINE NAMES wine wine64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LW_WINE})

# One self-contained executable each: no MinGW runtime DLLs to copy beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
