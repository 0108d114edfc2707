cmake_minimum_required(VERSION 3.16)
# The cross build as a Windows developer takes it: installed into a fresh
# prefix, found there by find_package with the same toolchain file, and
# linked through either import library. Each client runs under Wine.
#   -DBUILD_DIR -DWORK_DIR -DCONSUMER_DIR -DTOOLCHAIN -DC_COMPILER -DOBJDUMP
#   -DEMULATOR (a list: the program and its arguments)

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file bin/QuorvixLog.dll bin/QuorvixLog.dll.debug lib/libQuorvixLog.dll.a lib/QuorvixLog.lib lib/QuorvixLog.def)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

# The installed DLL links to its debug information instead of carrying it.
run(${OBJDUMP} -h ${prefix}/bin/QuorvixLog.dll)
if(output MATCHES "\\.debug_info" OR NOT output MATCHES "\\.gnu_debuglink")
  message(FATAL_ERROR "the installed DLL is not stripped with a debug link:\n${output}")
endif()
run(${OBJDUMP} -h ${prefix}/bin/QuorvixLog.dll.debug)
if(NOT output MATCHES "\\.debug_info")
  message(FATAL_ERROR "QuorvixLog.dll.debug holds no debug information")
endif()

# The program, beside the installed DLL, prints "warning".
function(expect_warning program)
  get_filename_component(folder ${program} DIRECTORY)
  file(COPY ${prefix}/bin/QuorvixLog.dll DESTINATION ${folder})
  run(${EMULATOR} ${program})
  if(NOT output MATCHES "^warning\r?\n$")
    message(FATAL_ERROR "${program} printed '${output}'")
  endif()
endfunction()

# find_package through the toolchain file, the prefix given as a root path:
# as MinGW links (libQuorvixLog.dll.a), and as MSVC links (the package then
# names QuorvixLog.lib, the import library in Microsoft's format, which
# MinGW's ld reads too).
foreach(linker mingw msvc)
  set(tree ${WORK_DIR}/${linker})
  set(pretend_msvc)
  set(import_library libQuorvixLog.dll.a)
  if(linker STREQUAL msvc)
    set(pretend_msvc -DMSVC=ON)
    set(import_library QuorvixLog.lib)
  endif()
  run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${tree} -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_FIND_ROOT_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release ${pretend_msvc})
  run(${CMAKE_COMMAND} --build ${tree})
  # The link line, with the libraries in a response file.
  file(GLOB link_files ${tree}/CMakeFiles/consumer.dir/link.txt ${tree}/CMakeFiles/consumer.dir/*.rsp)
  set(link_line)
  foreach(link_file ${link_files})
    file(READ ${link_file} text)
    string(APPEND link_line "${text}")
  endforeach()
  if(NOT link_line MATCHES "lib/${import_library}")
    message(FATAL_ERROR "the ${linker} client was not linked with ${import_library}:\n${link_line}")
  endif()
  expect_warning(${tree}/consumer.exe)
endforeach()

# -lQuorvixLog with -static, where ld looks for libQuorvixLog.a and then
# QuorvixLog.lib, never for libQuorvixLog.dll.a.
file(MAKE_DIRECTORY ${WORK_DIR}/static)
run(${C_COMPILER} -std=c99 -static -I${prefix}/include ${CONSUMER_DIR}/consumer.c -L${prefix}/lib -lQuorvixLog
  -o ${WORK_DIR}/static/consumer.exe)
expect_warning(${WORK_DIR}/static/consumer.exe)
