cmake_minimum_required(VERSION 3.16)
# The cross build as a Windows developer takes it: installed into a fresh
# prefix, found there by find_package with the same toolchain file, and
# linked through either import library. Each client runs under Wine.
#   -DBUILD_DIR -DWORK_DIR -DCONSUMER_DIR -DTOOLCHAIN -DC_COMPILER -DOBJDUMP
#   -DEMULATOR (a list: the program and its arguments)
#   -DVERSION_TEST (package_version_resource_test.exe)
#   -DTOOL -DBUILT_TOOL (quorvixlog-check.exe's file name and built file, when it is built)

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file bin/QuorvixLog.dll bin/QuorvixLog.dll.debug lib/libQuorvixLog.dll.a lib/QuorvixLog.lib lib/QuorvixLog.def)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

# The installed DLL and tool link to their debug information instead of
# carrying it, and keep their version resource.
set(binaries QuorvixLog.dll)
if(TOOL)
  list(APPEND binaries ${TOOL})
endif()
foreach(binary ${binaries})
  foreach(file bin/${binary} bin/${binary}.debug)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "${file} was not installed")
    endif()
  endforeach()
  run(${OBJDUMP} -h ${prefix}/bin/${binary})
  if(output MATCHES "\\.debug_" OR NOT output MATCHES "\\.gnu_debuglink" OR NOT output MATCHES "\\.rsrc")
    message(FATAL_ERROR "the installed ${binary} is not stripped with a debug link and a version resource:\n${output}")
  endif()
  run(${OBJDUMP} -h ${prefix}/bin/${binary}.debug)
  if(NOT output MATCHES "\\.debug_info")
    message(FATAL_ERROR "${binary}.debug holds no debug information")
  endif()
endforeach()
if(TOOL)
  # Its debug information is more than half of the built tool (about 4 MB).
  file(SIZE ${BUILT_TOOL} built_size)
  file(SIZE ${prefix}/bin/${TOOL} size)
  math(EXPR limit "${built_size} / 2")
  if(size GREATER limit)
    message(FATAL_ERROR "the installed ${TOOL} has ${size} bytes, the built one ${built_size}: not stripped?")
  endif()
  # The installed tool still runs.
  run(${EMULATOR} ${prefix}/bin/${TOOL} --no-auto-file -e "log-level warning")
endif()

# The version resources of the installed, stripped files, read through the
# Windows API by the test program placed beside them.
file(MAKE_DIRECTORY ${WORK_DIR}/version)
file(GLOB installed_binaries ${prefix}/bin/*.dll ${prefix}/bin/*.exe)
file(COPY ${installed_binaries} ${VERSION_TEST} DESTINATION ${WORK_DIR}/version)
get_filename_component(version_test ${VERSION_TEST} NAME)
run(${EMULATOR} ${WORK_DIR}/version/${version_test})

# The exported target names the installed include folder once.
run(${CMAKE_COMMAND} -DTARGETS_FILE=${prefix}/lib/cmake/QuorvixLog/QuorvixLogTargets.cmake
  -P ${CMAKE_CURRENT_LIST_DIR}/CheckIncludeDirectories.cmake)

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
