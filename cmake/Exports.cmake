# The exported functions are those the public header declares with
# QX_LOG_API, each at the start of a line. At configure time they are written
# to <build>/QuorvixLog.exports, one a line, in header order: the export
# checks of the package tests compare the built library with that list, so
# the header stays the one place that names them.
set(QX_PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/QuorvixLog.h)
set(QX_EXPORT_LIST ${CMAKE_BINARY_DIR}/QuorvixLog.exports)

# qx_read_exports(<header> <var>): the QX_LOG_API functions of header. A line
# that starts a declaration with QX_LOG_API but does not name a function the
# way this reads it fails the configuration, so no export drops out unseen.
function(qx_read_exports header var)
  file(STRINGS ${header} lines REGEX "^QX_LOG_API")
  set(names "")
  foreach(line ${lines})
    if(NOT line MATCHES "^QX_LOG_API [^(]*[ *](QX_LOG_[A-Za-z0-9_]+)\\(")
      message(FATAL_ERROR "${header}: cannot read the exported function of: ${line}")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${header} declares no QX_LOG_API function")
  endif()
  set(${var} ${names} PARENT_SCOPE)
endfunction()

qx_read_exports(${QX_PUBLIC_HEADER} QX_EXPORTS)
list(JOIN QX_EXPORTS "\n" _qx_export_lines)
file(CONFIGURE OUTPUT ${QX_EXPORT_LIST} CONTENT "${_qx_export_lines}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QX_PUBLIC_HEADER})
