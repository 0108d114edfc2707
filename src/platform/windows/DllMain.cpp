// The DLL entry point: per-thread attach and detach notifications are of no
// use to the library, so they are switched off. At detach, reserved is null
// for FreeLibrary: the library releases everything. It is non-null when the
// process is ending: the other threads were killed, perhaps inside a sink's
// lock, so nothing may be locked or released then; the C runtime's exit has
// flushed the file streams before.
#include <windows.h>

#include "platform/ProcessEnd.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) QuorvixLog::Platform::libraryDetached(false);
  return TRUE;
}
