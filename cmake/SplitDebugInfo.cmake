# Install step: writes the debug information and symbols of the built DLL
# (QX_BUILT_DLL) to <installed dll>.debug and installs the DLL without them
# (QX_INSTALLED_DLL), with a debug link naming that file. Both are made from
# the built DLL, so installing again gives the same files. QX_OBJCOPY is the
# target's objcopy.
get_filename_component(_qx_folder "${QX_INSTALLED_DLL}" DIRECTORY)
get_filename_component(_qx_name "${QX_INSTALLED_DLL}" NAME)
foreach(_qx_step
    "--only-keep-debug;${QX_BUILT_DLL};${_qx_name}.debug"
    "--strip-all;--add-gnu-debuglink=${_qx_name}.debug;${QX_BUILT_DLL};${_qx_name}")
  execute_process(COMMAND "${QX_OBJCOPY}" ${_qx_step} WORKING_DIRECTORY "${_qx_folder}" RESULT_VARIABLE _qx_failed)
  if(_qx_failed)
    message(FATAL_ERROR "${QX_OBJCOPY} ${_qx_step} failed in ${_qx_folder}")
  endif()
endforeach()
message(STATUS "Installing: ${QX_INSTALLED_DLL} without symbols, which are in ${_qx_name}.debug")
