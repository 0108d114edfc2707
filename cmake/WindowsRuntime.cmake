# On Windows the C, C++ and thread runtimes are linked in, so that the DLL,
# the checker and the test programs import nothing but system DLLs and run
# without any runtime DLL beside them (tests/platform/dll_linkage_check.sh
# holds the DLL and its clients to that). Set here once, for every program
# and library the build links.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
