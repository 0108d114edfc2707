include(CMakePackageConfigHelpers)

install(TARGETS QuorvixLog EXPORT QuorvixLogTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # For toolchains that make their own import library from it (MSVC's lib.exe).
  install(FILES $<TARGET_LINKER_FILE_DIR:QuorvixLog>/QuorvixLog.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

set(QX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QuorvixLog)
install(EXPORT QuorvixLogTargets NAMESPACE QuorvixLog:: DESTINATION ${QX_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorvixLogConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QuorvixLogConfig.cmake INSTALL_DESTINATION ${QX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorvixLogConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorvixLogConfig.cmake ${CMAKE_BINARY_DIR}/QuorvixLogConfigVersion.cmake
  DESTINATION ${QX_CMAKE_DIR})

# The .pc file locates the prefix from its own place, so an installed tree
# can be moved: one ".." for each folder of <libdir>/pkgconfig.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR must be relative to the prefix: "
    "the pkg-config file finds them from its own place")
endif()
string(REPLACE "/" ";" _qx_pc_folders "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
list(REMOVE_ITEM _qx_pc_folders "" ".")
list(TRANSFORM _qx_pc_folders REPLACE ".+" "..")
list(JOIN _qx_pc_folders "/" QX_PC_TO_PREFIX)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvixlog.pc.in ${CMAKE_BINARY_DIR}/quorvixlog.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quorvixlog.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
