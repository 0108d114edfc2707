#include "platform/Module.h"

#include <windows.h>

#include <pthread.h>

#include <array>
#include <cstdlib>

#include "platform/Process.h"

// The runtime's TLS callback, as the loader calls it.
extern "C" const PIMAGE_TLS_CALLBACK __xl_f;
extern "C" IMAGE_DOS_HEADER __ImageBase;
// Frees the C++ runtime's emergency exception pool (declared in no header).
namespace __gnu_cxx {
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace QuorvixLog::Platform {
namespace {

// Any address inside this module names it.
HMODULE pinnedModule = nullptr;

// Releases, when the DLL is unloaded with FreeLibrary, what the runtimes
// linked into it keep until the process ends.
//
// The thread runtime (winpthreads) makes per-thread state for any thread that
// calls into it (a duplicated thread handle, an event, about a kilobyte) and
// releases it only when that thread ends; its one TLS slot is never freed.
// The C++ runtime allocates its emergency exception pool (about 73 KiB) when
// the DLL loads and never frees it. A host that loads and unloads the DLL in
// a loop lost all of that every cycle, and ran out of TLS slots after about a
// thousand cycles.
//
// So, last of all the static destructors: the thread runtime is told that the
// unloading thread ends, which closes its handles and parks its state block;
// the TLS slot it cleared is freed, and so is the block it held (the runtime
// keeps parked blocks for reuse and never frees them). The C++ runtime then
// frees its pool. Other threads that are still running keep their thread
// state (the slot it hung on is gone, which is harmless). At process exit
// nothing is done.

// TLS_MINIMUM_AVAILABLE slots and the 1024 expansion slots.
constexpr DWORD tlsSlotCount = 1088;

bool processIsExiting() {
  using ShutdownInProgress = BOOLEAN(NTAPI*)();
  const auto query = reinterpret_cast<ShutdownInProgress>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
  return query == nullptr || query() != FALSE;
}

void releaseUnloadingThreadsRuntimeState() {
  // Makes sure the thread has state, so that the slot shows up below.
  (void)pthread_self();
  // Static: the loader lock serialises unloading, and the stack of the
  // unloading thread may be small.
  static std::array<void*, tlsSlotCount> before;
  for (DWORD slot = 0; slot < tlsSlotCount; ++slot) before[slot] = TlsGetValue(slot);
  __xl_f(&__ImageBase, DLL_THREAD_DETACH, nullptr);
  for (DWORD slot = 0; slot < tlsSlotCount; ++slot) {
    if (before[slot] == nullptr || TlsGetValue(slot) != nullptr) continue;
    TlsFree(slot);
    // The thread's state block, now cleared and parked in the runtime's pool
    // of blocks for reuse, which nothing will take from again (the pool is
    // not freed at detach).
    std::free(before[slot]);
  }
}

// Constructed before every other static object of the DLL, so destroyed after
// all of them: nothing of the DLL runs on this thread afterwards.
struct UnloadingThreadRelease {
  UnloadingThreadRelease() = default;
  UnloadingThreadRelease(const UnloadingThreadRelease&) = delete;
  UnloadingThreadRelease& operator=(const UnloadingThreadRelease&) = delete;
  ~UnloadingThreadRelease() {
    if (processIsExiting()) return;
    releaseUnloadingThreadsRuntimeState();
    __gnu_cxx::__freeres();
  }
};

__attribute__((init_priority(101))) UnloadingThreadRelease unloadingThreadRelease;

}  // namespace

bool pinOwnModule() noexcept {
  if (pinnedModule != nullptr) return true;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&pinOwnModule), &module))
    return false;
  pinnedModule = module;
  return true;
}

void unpinOwnModule() noexcept {
  if (pinnedModule == nullptr) return;
  FreeLibrary(pinnedModule);
  pinnedModule = nullptr;
}

}  // namespace QuorvixLog::Platform

// The DLL entry point: per-thread attach and detach notifications are of no
// use to the library, so they are switched off. At detach, reserved is null
// for FreeLibrary: the library releases everything. It is non-null when the
// process is ending: the other threads were killed, perhaps inside a sink's
// lock, so nothing may be waited for or released then: the log files write
// out what they can without waiting (docs/architecture.md, "Exit and
// unload").
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) QuorvixLog::Platform::libraryDetached(false);
  if (reason == DLL_PROCESS_DETACH && reserved != nullptr) QuorvixLog::Platform::processKilled();
  return TRUE;
}
