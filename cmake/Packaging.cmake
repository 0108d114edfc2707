# Debian packages, one per install component, made in a configured build
# folder with `cpack -G DEB`. They install below /usr; configure with
# -DCMAKE_INSTALL_PREFIX=/usr to get Debian's multiarch library folder
# (lib/<triplet>), any other prefix gives /usr/lib. Either way the installed
# files find each other by relative paths (the .pc file, the CMake package
# and the Python package's library location).
if(WIN32)
  return()
endif()

set(QX_PACKAGE_CONTACT "QuorvixLog maintainers <maintainers@quorvixlog.invalid>" CACHE STRING
  "Maintainer field of the Debian packages")
set(QX_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the packages (the part after the version)")

set(CPACK_PACKAGE_NAME quorvixlog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QX_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Debian ships binaries stripped.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QX_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps finds what the library and the tool link (libc, libstdc++).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library's package gets a shlibs file and the ldconfig trigger, so that
# programs built against it depend on it with the version they were built with.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(_qx_version "${PROJECT_VERSION}-${QX_PACKAGE_RELEASE}")
set(_qx_library_package libquorvixlog${PROJECT_VERSION_MAJOR})
# Each description starts with its package's synopsis line. (Setting
# CPACK_PACKAGE_DESCRIPTION_SUMMARY would put that line first in all of them.)
string(CONCAT _qx_description_tail
  "Loggers live in one tree of hierarchical names and send their records to the\n"
  "console, plain or rotating files, an important file and callbacks; a small\n"
  "option language configures them.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_qx_library_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "QuorvixLog logging library\n${_qx_description_tail}\nThis package holds the shared library libQuorvixLog.so.${PROJECT_VERSION_MAJOR}.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libquorvixlog-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_qx_library_package} (= ${_qx_version})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "QuorvixLog development files\n${_qx_description_tail}\nThis package holds the C header, the header-only C++ layer, the CMake\npackage (find_package(QuorvixLog)) and the pkg-config file (quorvixlog).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME quorvixlog-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "QuorvixLog configuration checker and lnav format\n${_qx_description_tail}\nThis package holds quorvixlog-check, which reports the findings in\nconfiguration texts and files at their file and line, and the lnav format\nfor the library's log files.")

# Not Architecture: all although it is pure Python: it finds the library by
# its path from the package, which holds the multiarch folder.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-quorvixlog)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, ${_qx_library_package} (= ${_qx_version})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/debian/python3-quorvixlog/postinst
  ${CMAKE_CURRENT_LIST_DIR}/debian/python3-quorvixlog/prerm)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "Python interface to QuorvixLog\n${_qx_description_tail}\nThis package holds the Python package quorvixlog (ctypes, nothing compiled),\nwith a handler for Python's logging.")

include(CPack)
