# Cross build for 64-bit Windows (runs the Windows tests where 32-bit Wine cannot).
set(ZV_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
