include(CMakePackageConfigHelpers)

install(TARGETS QuorvixLog EXPORT QuorvixLogTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # The import library for MSVC, and the .def it is made from.
  install(FILES $<TARGET_LINKER_FILE_DIR:QuorvixLog>/QuorvixLog.lib $<TARGET_LINKER_FILE_DIR:QuorvixLog>/QuorvixLog.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # The installed DLL without its debug information and symbols (less than
  # half the size), which go to QuorvixLog.dll.debug beside it; a debug link
  # in the DLL names that file, where gdb looks for it.
  if(CMAKE_OBJCOPY)
    install(CODE "set(QX_OBJCOPY \"${CMAKE_OBJCOPY}\")
      set(QX_BUILT_DLL \"$<TARGET_FILE:QuorvixLog>\")
      set(QX_INSTALLED_DLL \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:QuorvixLog>\")")
    install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SplitDebugInfo.cmake)
  endif()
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
# can be moved.
file(RELATIVE_PATH QX_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" QX_PC_TO_PREFIX "${QX_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvixlog.pc.in ${CMAKE_BINARY_DIR}/quorvixlog.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quorvixlog.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
