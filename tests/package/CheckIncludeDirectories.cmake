cmake_minimum_required(VERSION 3.16)
# The installed QuorvixLogTargets.cmake names the installed include folder,
# once: a second copy makes every consumer's compile line longer and hides a
# wrong install rule.
#   -DTARGETS_FILE=<prefix>/<libdir>/cmake/QuorvixLog/QuorvixLogTargets.cmake
file(READ ${TARGETS_FILE} targets)
# A list inside the file must not split the matches below.
string(REPLACE ";" "|" targets "${targets}")
string(REGEX MATCHALL "INTERFACE_INCLUDE_DIRECTORIES \"[^\"]*\"" settings "${targets}")
list(LENGTH settings count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${TARGETS_FILE} sets INTERFACE_INCLUDE_DIRECTORIES ${count} times:\n${settings}")
endif()
string(REGEX REPLACE "^INTERFACE_INCLUDE_DIRECTORIES \"([^\"]*)\"$" "\\1" folders "${settings}")
if(NOT folders STREQUAL "\${_IMPORT_PREFIX}/include")
  message(FATAL_ERROR "${TARGETS_FILE}: the include folders are '${folders}', not '\${_IMPORT_PREFIX}/include' alone (| separates folders)")
endif()
message(STATUS "${TARGETS_FILE}: include folder ${folders}")
