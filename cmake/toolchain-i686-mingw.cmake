# toolchain-i686-mingw.cmake: cross build of the 32-bit Windows DLL with i686 mingw-w64.
#
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake
#
# The win32 thread model is taken explicitly where both are installed: the posix model would make
# libstdc++ import libwinpthread-1.dll, a DLL a host does not have.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(WX_MINGW_PREFIX i686-w64-mingw32)
find_program(WX_MINGW_CXX NAMES ${WX_MINGW_PREFIX}-g++-win32 ${WX_MINGW_PREFIX}-g++ REQUIRED)
find_program(WX_MINGW_CC NAMES ${WX_MINGW_PREFIX}-gcc-win32 ${WX_MINGW_PREFIX}-gcc)
find_program(WX_MINGW_WINDRES NAMES ${WX_MINGW_PREFIX}-windres)

set(CMAKE_CXX_COMPILER ${WX_MINGW_CXX})
if(WX_MINGW_CC)
  set(CMAKE_C_COMPILER ${WX_MINGW_CC})
endif()
if(WX_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${WX_MINGW_WINDRES})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${WX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-built test programs run under Wine (ctest in the win32 build folder).
find_program(WX_WINE NAMES wine)
if(WX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WX_WINE})
endif()
