# Cross-builds the Windows programs with MinGW-w64 (x86_64-w64-mingw32).
# The posix thread model is needed: the win32 model has no std::mutex, which GoogleTest uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TWINNOW_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TWINNOW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TWINNOW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TWINNOW_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TWINNOW_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine when CMake or CTest needs to run them.
find_program(TWINNOW_WINE wine)
if(TWINNOW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TWINNOW_WINE})
endif()
