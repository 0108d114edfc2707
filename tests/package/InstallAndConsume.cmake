cmake_minimum_required(VERSION 3.16)
# Installs the build into a fresh prefix, then builds and runs the same small
# C client against it twice: with find_package and with pkg-config.
#   -DBUILD_DIR -DWORK_DIR -DCONSUMER_DIR -DLIBDIR -DC_COMPILER

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -DTARGETS_FILE=${prefix}/${LIBDIR}/cmake/QuorvixLog/QuorvixLogTargets.cmake
  -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludeDirectories.cmake)

# CMake: find_package(QuorvixLog) and the imported target.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_C_COMPILER=${C_COMPILER})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run(${WORK_DIR}/cmake/consumer)
if(NOT output STREQUAL "warning\n")
  message(FATAL_ERROR "CMake consumer printed '${output}'")
endif()

# pkg-config, from a copy of the prefix somewhere else: the .pc file must
# find its prefix from its own place.
file(COPY ${prefix}/ DESTINATION ${WORK_DIR}/moved)
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${WORK_DIR}/moved/${LIBDIR}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs quorvixlog)
string(STRIP "${output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c99 ${CONSUMER_DIR}/consumer.c ${flags} -o ${WORK_DIR}/pc-consumer)
set(ENV{LD_LIBRARY_PATH} ${WORK_DIR}/moved/${LIBDIR})
run(${WORK_DIR}/pc-consumer)
if(NOT output STREQUAL "warning\n")
  message(FATAL_ERROR "pkg-config consumer printed '${output}'")
endif()
