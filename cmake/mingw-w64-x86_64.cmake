# Cross-building the Windows programs with Debian's MinGW-w64 (the posix
# thread model, g++-mingw-w64-x86-64-posix). The C and C++ run time is linked
# statically, so the .exe files need only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FANJIAN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FANJIAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FANJIAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FANJIAN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FANJIAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Windows 7 and later.
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DUNICODE -D_UNICODE")
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DUNICODE -D_UNICODE")
# Release programs without their symbols: a third of the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
