# Cross build for 64-bit Windows with MinGW-w64 (posix thread model, so that
# std::thread, std::mutex and std::shared_mutex work); tests run under Wine.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_qx_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_qx_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_qx_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_qx_triple}-windres)

# Appended to, so that a prefix given with -DCMAKE_FIND_ROOT_PATH=<prefix>
# (an installed QuorvixLog, say) is searched as well.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_qx_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtimes are linked in statically by the project itself
# (cmake/WindowsRuntime.cmake), whatever toolchain file builds it.

# CTest and gtest_discover_tests run the test programs through Wine, with the
# Wine prefix inside the build tree. Without Wine only the library, its import
# libraries and the tool can be built (-DQX_BUILD_TESTS=OFF).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
endif()
