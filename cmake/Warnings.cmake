# Warnings for our own code; third-party headers come in through -isystem.
# They are errors, so that no stage passes with a warning nobody reads.
option(QX_WARNINGS_AS_ERRORS "Turn the warnings of our own code into errors" ON)
add_library(qx_warnings INTERFACE)
target_compile_options(qx_warnings INTERFACE
  $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion -Wno-sign-conversion>
  $<$<COMPILE_LANG_AND_ID:C,GNU,Clang>:-Wall -Wextra -Wpedantic>
  $<$<AND:$<BOOL:${QX_WARNINGS_AS_ERRORS}>,$<COMPILE_LANG_AND_ID:C,GNU,Clang>>:-Werror>
  $<$<AND:$<BOOL:${QX_WARNINGS_AS_ERRORS}>,$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>>:-Werror>)
