# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers (posix
# thread model: the win32 one has no std::thread). Used for the Windows prefix
# (Qt and the libraries, tools/windows/build-prefix.sh) and for the program.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
#         -DPELVANTI_WINDOWS_PREFIX=/opt/pelvanti-mingw64
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(pelvanti_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${pelvanti_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pelvanti_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${pelvanti_mingw}-windres)
set(CMAKE_AR ${pelvanti_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${pelvanti_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# The prefix the libraries were built into; passed on to try_compile().
if(NOT PELVANTI_WINDOWS_PREFIX AND DEFINED ENV{PELVANTI_WINDOWS_PREFIX})
    set(PELVANTI_WINDOWS_PREFIX $ENV{PELVANTI_WINDOWS_PREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELVANTI_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${pelvanti_mingw})
if(PELVANTI_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${PELVANTI_WINDOWS_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${PELVANTI_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's own tools (moc, rcc) come from Debian's Qt of the same version.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
