# Cross build for 32-bit Windows with MinGW-w64; ctest runs the programs under Wine.
set(VELMORA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
