// The DLL entry point: per-thread attach and detach notifications are of no
// use to the library, so they are switched off. At detach, reserved is
// non-null when the process is ending and null for FreeLibrary.
#include <windows.h>

#include "platform/ProcessEnd.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH) QuorvixLog::Platform::libraryDetached(reserved != nullptr);
  return TRUE;
}
