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

add_library(qx_spdlog INTERFACE)
target_include_directories(qx_spdlog SYSTEM INTERFACE ${QX_VENDOR_INCLUDE})
target_compile_options(qx_spdlog INTERFACE
  "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/SpdlogSettings.h")
find_package(Threads REQUIRED)
target_link_libraries(qx_spdlog INTERFACE Threads::Threads)
