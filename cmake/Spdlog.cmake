# spdlog and fmt are compiled header-only into the library with our own settings
# (see src/platform/SpdlogSettings.h). The headers are copied into the build tree
# so that a cross build can use them without putting /usr/include on its path.
set(QX_VENDOR_INCLUDE ${CMAKE_BINARY_DIR}/vendor-include)
foreach(_lib spdlog fmt)
  if(NOT EXISTS ${QX_SPDLOG_INCLUDE_DIR}/${_lib})
    message(FATAL_ERROR "${_lib} headers not found in ${QX_SPDLOG_INCLUDE_DIR} (install libspdlog-dev and libfmt-dev)")
  endif()
  file(COPY ${QX_SPDLOG_INCLUDE_DIR}/${_lib} DESTINATION ${QX_VENDOR_INCLUDE})
endforeach()

# The library reaches into spdlog::details (pattern flags, file helpers,
# sink internals), which change between releases without notice: accept only
# the releases it was written and tested against.
# qx_header_define(<header> <macro> <var>): the number a header #defines.
function(qx_header_define header macro var)
  file(STRINGS ${header} line REGEX "^#define ${macro} +[0-9]+")
  string(REGEX REPLACE "^#define ${macro} +([0-9]+).*" "\\1" value "${line}")
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
qx_header_define(${QX_VENDOR_INCLUDE}/spdlog/version.h SPDLOG_VER_MAJOR _spdlog_major)
qx_header_define(${QX_VENDOR_INCLUDE}/spdlog/version.h SPDLOG_VER_MINOR _spdlog_minor)
qx_header_define(${QX_VENDOR_INCLUDE}/fmt/core.h FMT_VERSION _fmt_version)
if(NOT "${_spdlog_major}.${_spdlog_minor}" STREQUAL "1.10")
  message(FATAL_ERROR "spdlog ${_spdlog_major}.${_spdlog_minor} found in ${QX_SPDLOG_INCLUDE_DIR}, "
    "but QuorvixLog is written for spdlog 1.10.x (it uses that release's internals)")
endif()
if(NOT _fmt_version MATCHES "^901[0-9][0-9]$")
  message(FATAL_ERROR "fmt with FMT_VERSION '${_fmt_version}' found in ${QX_SPDLOG_INCLUDE_DIR}, "
    "but QuorvixLog is written for fmt 9.1.x (FMT_VERSION 901xx)")
endif()

add_library(qx_spdlog INTERFACE)
target_include_directories(qx_spdlog SYSTEM INTERFACE ${QX_VENDOR_INCLUDE})
target_compile_options(qx_spdlog INTERFACE
  "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/SpdlogSettings.h")
find_package(Threads REQUIRED)
target_link_libraries(qx_spdlog INTERFACE Threads::Threads)
