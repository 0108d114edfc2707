include(CMakePackageConfigHelpers)

# Every file belongs to one component, and each component is one Debian
# package (cmake/Packaging.cmake): runtime, development, tools, python.
install(TARGETS QuorvixLog EXPORT QuorvixLogTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(WIN32)
  # The import library for MSVC, and the .def it is made from.
  install(FILES $<TARGET_LINKER_FILE_DIR:QuorvixLog>/QuorvixLog.lib $<TARGET_LINKER_FILE_DIR:QuorvixLog>/QuorvixLog.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
  # The installed DLL and tool without their debug information and symbols
  # (less than half the size), which go to <file>.debug beside them; a debug
  # link in each names that file, where gdb looks for it.
  if(CMAKE_OBJCOPY)
    set(_qx_split_targets QuorvixLog:runtime)
    if(TARGET quorvixlog-check)
      list(APPEND _qx_split_targets quorvixlog-check:tools)
    endif()
    foreach(_qx_split ${_qx_split_targets})
      string(REPLACE ":" ";" _qx_split "${_qx_split}")
      list(GET _qx_split 0 _qx_target)
      list(GET _qx_split 1 _qx_component)
      install(CODE "set(QX_OBJCOPY \"${CMAKE_OBJCOPY}\")
        set(QX_BUILT_BINARY \"$<TARGET_FILE:${_qx_target}>\")
        set(QX_INSTALLED_BINARY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${_qx_target}>\")"
        COMPONENT ${_qx_component})
      install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SplitDebugInfo.cmake COMPONENT ${_qx_component})
    endforeach()
  endif()
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT development FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

set(QX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/QuorvixLog)
install(EXPORT QuorvixLogTargets NAMESPACE QuorvixLog:: DESTINATION ${QX_CMAKE_DIR} COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorvixLogConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QuorvixLogConfig.cmake INSTALL_DESTINATION ${QX_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorvixLogConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorvixLogConfig.cmake ${CMAKE_BINARY_DIR}/QuorvixLogConfigVersion.cmake
  DESTINATION ${QX_CMAKE_DIR} COMPONENT development)

# qx_prefix_relative_path(<var> <from> <to>): the way from one folder of the
# installed tree to another, both given below the prefix, so that installed
# files can find each other wherever the tree is moved.
function(qx_prefix_relative_path var from to)
  foreach(folder from to)
    if(IS_ABSOLUTE "${${folder}}")
      message(FATAL_ERROR "install folder '${${folder}}' must be relative to the prefix: "
        "installed files find each other from their own place")
    endif()
    cmake_path(SET _path NORMALIZE "${${folder}}")
    string(REPLACE "/" ";" _parts "${_path}")
    list(REMOVE_ITEM _parts "" ".")
    set(_${folder} ${_parts})
  endforeach()
  while(_from AND _to)
    list(GET _from 0 _first)
    list(GET _to 0 _other)
    if(NOT _first STREQUAL _other)
      break()
    endif()
    list(POP_FRONT _from)
    list(POP_FRONT _to)
  endwhile()
  list(TRANSFORM _from REPLACE ".+" "..")
  list(APPEND _from ${_to})
  list(JOIN _from "/" _way)
  if(_way STREQUAL "")
    set(_way ".")
  endif()
  set(${var} "${_way}" PARENT_SCOPE)
endfunction()

# The .pc file locates the prefix from its own place.
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_INCLUDEDIR must be relative to the prefix: the pkg-config file finds it "
    "from its own place")
endif()
qx_prefix_relative_path(QX_PC_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/pkgconfig .)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quorvixlog.pc.in ${CMAKE_BINARY_DIR}/quorvixlog.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quorvixlog.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# The Python package, where Debian's python3 finds it for the /usr prefix
# (other prefixes: set QX_PYTHON_INSTALL_DIR or PYTHONPATH). It finds the
# library by the relative way from its own folder written beside it.
set(QX_PYTHON_INSTALL_DIR "lib/python3/dist-packages" CACHE STRING
  "Folder below the prefix that receives the Python package quorvixlog")
if(WIN32)
  set(QX_LIBRARY_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
else()
  set(QX_LIBRARY_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
endif()
qx_prefix_relative_path(QX_PACKAGE_TO_LIBRARY ${QX_PYTHON_INSTALL_DIR}/quorvixlog ${QX_LIBRARY_INSTALL_DIR})
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/python/_install_location.py
  CONTENT "# Written by cmake --install: the library's folder, relative to this one.\nLIBRARY_DIR = \"${QX_PACKAGE_TO_LIBRARY}\"\n")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/quorvixlog DESTINATION ${QX_PYTHON_INSTALL_DIR} COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/python/_install_location.py DESTINATION ${QX_PYTHON_INSTALL_DIR}/quorvixlog
  COMPONENT python)

# The lnav format for the library's log files, with the tools.
install(FILES ${PROJECT_SOURCE_DIR}/share/lnav/quorvixlog.json ${PROJECT_SOURCE_DIR}/share/lnav/quorvixlog_json.json DESTINATION ${CMAKE_INSTALL_DATADIR}/lnav COMPONENT tools)
