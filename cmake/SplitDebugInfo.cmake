# Install step: writes the debug information and symbols of a built DLL or
# program (QX_BUILT_BINARY) to <installed file>.debug and installs the file
# without them (QX_INSTALLED_BINARY), with a debug link naming that file. Both
# are made from the built file, so installing again gives the same files.
# QX_OBJCOPY is the target's objcopy.
get_filename_component(_qx_folder "${QX_INSTALLED_BINARY}" DIRECTORY)
get_filename_component(_qx_name "${QX_INSTALLED_BINARY}" NAME)
foreach(_qx_step
    "--only-keep-debug;${QX_BUILT_BINARY};${_qx_name}.debug"
    "--strip-all;--add-gnu-debuglink=${_qx_name}.debug;${QX_BUILT_BINARY};${_qx_name}")
  execute_process(COMMAND "${QX_OBJCOPY}" ${_qx_step} WORKING_DIRECTORY "${_qx_folder}" RESULT_VARIABLE _qx_failed)
  if(_qx_failed)
    message(FATAL_ERROR "${QX_OBJCOPY} ${_qx_step} failed in ${_qx_folder}")
  endif()
endforeach()
message(STATUS "Installing: ${QX_INSTALLED_BINARY} without symbols, which are in ${_qx_name}.debug")
