# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DTARNWICK_HOST_EMBED_ASSETS=<native embed_assets> \
#     [-DTARNWICK_MINGW_PREFIX=<prefix holding the cross-built libraries>]
#
# The -posix variant: the default -win32 thread model has no std::mutex on GCC 12.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW_TRIPLET}-windres)

# Libraries built for the target (GoogleTest, header-only fmt and JSON) live apart from
# the compiler's own sysroot; both are searched, the host's never.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW_TRIPLET})
if(TARNWICK_MINGW_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TARNWICK_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wide-character Win32 API, no min/max macros from <windows.h>.
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE -DNOMINMAX")
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -DNOMINMAX")

# The exe carries the C++ runtime and winpthreads, so it imports only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's MinGW zlib comes as a DLL and as a static library: take the static one.
set(ZLIB_USE_STATIC_LIBS ON)
