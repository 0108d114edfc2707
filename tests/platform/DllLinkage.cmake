# Windows build only: the DLL's export and import tables, and how its clients
# call it (tests/platform/dll_linkage_check.sh, run on the build machine).
find_program(QX_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
get_property(_qx_clients GLOBAL PROPERTY QX_CLIENT_TESTS)
list(GET _qx_clients 0 _qx_client)
set(_qx_client_files $<TARGET_FILE:${_qx_client}>)
foreach(_qx_example qx_example qx_levels_example qx_first_program_cpp)
  if(TARGET ${_qx_example})
    list(APPEND _qx_client_files $<TARGET_FILE:${_qx_example}>)
  endif()
endforeach()
add_test(NAME platform_dll_linkage
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/dll_linkage_check.sh ${QX_MINGW_OBJDUMP}
    ${QX_EXPORT_LIST} $<TARGET_FILE:QuorvixLog> ${_qx_client_files})
