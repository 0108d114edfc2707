# GoogleTest from Debian's source package, built with the including project's
# compiler and flags: the same way for the tests of every build (the MinGW
# cross build included) and for the packaging test's C++ client.
set(QX_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
if(NOT EXISTS ${QX_GOOGLETEST_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${QX_GOOGLETEST_DIR} (install googletest)")
endif()
add_subdirectory(${QX_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)
