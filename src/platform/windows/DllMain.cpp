// The DLL entry point: per-thread attach and detach notifications are of no
// use to the library, so they are switched off. At detach, reserved is null
// for FreeLibrary: the library releases everything. It is non-null when the
// process is ending: the other threads were killed, perhaps inside a sink's
// lock, so nothing may be waited for or released then; the C runtime's exit
// has flushed the file streams before, and the log files write out what
// they can without waiting.
#include <windows.h>

#include "platform/ProcessEnd.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) QuorvixLog::Platform::libraryDetached(false);
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) QuorvixLog::Platform::processKilled();
  return TRUE;
}
