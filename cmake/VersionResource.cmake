# Windows: a version resource in the DLL and the tool, compiled by the RC
# compiler (windres with MinGW). FILEVERSION is the interface version with
# QX_BUILD_NUMBER as its fourth part, so that builds of one version can be
# told apart; ProductVersion is the interface version alone.
set(QX_BUILD_NUMBER 0 CACHE STRING "Fourth part of the Windows file version (a CI build number, say)")
if(NOT QX_BUILD_NUMBER MATCHES "^[0-9]+$" OR QX_BUILD_NUMBER GREATER 65535)
  message(FATAL_ERROR "QX_BUILD_NUMBER '${QX_BUILD_NUMBER}' must be a number from 0 to 65535")
endif()
set(QX_FILE_VERSION ${PROJECT_VERSION}.${QX_BUILD_NUMBER})

# qx_add_version_resource(<target> <description>)
function(qx_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(QX_RC_FILE_TYPE VFT_APP)
    set(suffix .exe)
  else()
    set(QX_RC_FILE_TYPE VFT_DLL)
    set(suffix .dll)
  endif()
  set(QX_RC_INTERNAL_NAME ${target})
  set(QX_RC_FILE_NAME ${target}${suffix})
  set(QX_RC_DESCRIPTION "${description}")
  set(rc ${CMAKE_BINARY_DIR}/version-resource/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

if(WIN32)
  qx_add_version_resource(QuorvixLog "QuorvixLog logging library")
  if(TARGET quorvixlog-check)
    qx_add_version_resource(quorvixlog-check "QuorvixLog configuration checker")
  endif()
endif()
