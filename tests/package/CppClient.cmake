cmake_minimum_required(VERSION 3.16)
# Installs the build into a fresh prefix, then configures, builds and runs the
# C++ client of cpp_client/ (the tests of tests/cpp/) against it.
#   -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCLIENT_DIR -DCXX_COMPILER

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${CLIENT_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix} -DQX_SOURCE_DIR=${SOURCE_DIR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=RelWithDebInfo)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build -j 4)
run(${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -j 4 --output-on-failure --timeout 60)
