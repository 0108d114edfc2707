#include "platform/ProcessEnding.h"

#include <windows.h>

namespace QuorvixLog::Platform {

// ntdll's RtlDllShutdownInProgress has no import library entry in every
// toolchain; it is looked up once.
bool processIsEnding() noexcept {
  using Query = BOOLEAN(WINAPI*)();
  static const Query query = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr ? nullptr
                            : reinterpret_cast<Query>(
                                  reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlDllShutdownInProgress")));
  }();
  return query != nullptr && query() != 0;
}

}  // namespace QuorvixLog::Platform
