cmake_minimum_required(VERSION 3.16)
# Fails unless the library's dynamic symbols are exactly the functions of the
# export list (read from the public header at configure time) and the SONAME
# carries the major version.
#   -DLIBRARY=<path> -DEXPORTS=<file, one name a line> -DSONAME=<expected>

find_program(NM nm REQUIRED)
find_program(OBJDUMP objdump REQUIRED)

file(STRINGS ${EXPORTS} declared)
if(NOT declared)
  message(FATAL_ERROR "the export list ${EXPORTS} is empty")
endif()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(exported "")
foreach(line ${lines})
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^[0-9a-f]+ T (QX_LOG_[A-Za-z0-9_]+)$")
    message(SEND_ERROR "exported symbol that is not a QX_LOG_ function: ${line}")
    continue()
  endif()
  if(NOT CMAKE_MATCH_1 IN_LIST declared)
    message(SEND_ERROR "exported function not declared in the header: ${CMAKE_MATCH_1}")
  endif()
  list(APPEND exported ${CMAKE_MATCH_1})
endforeach()
foreach(name ${declared})
  if(NOT name IN_LIST exported)
    message(SEND_ERROR "function declared in the header but not exported: ${name}")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "SONAME +${SONAME}\n")
  message(SEND_ERROR "SONAME is not ${SONAME}")
endif()
list(LENGTH exported count)
message(STATUS "${count} QX_LOG_ functions exported, SONAME ${SONAME}")
