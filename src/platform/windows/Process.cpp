#include "platform/Process.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace QuorvixLog::Platform {

// DllMain tells exit from unload by itself.
void watchProcessExit() noexcept {}

void registerForkHandlers(void (*)(), void (*)(), void (*)()) noexcept {}

// The wide name, so that any folder name reads back as it is on disk; the
// buffer grows for long paths (GetModuleFileNameW truncates silently).
std::filesystem::path executablePath() {
  constexpr DWORD longestPath = 32768;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // The module of the process's executable, not this DLL.
    const DWORD length =
        GetModuleFileNameW(GetModuleHandleW(nullptr), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(std::move(buffer));
    }
    if (buffer.size() >= longestPath) return {};
    buffer.resize(buffer.size() * 2);
  }
}

void breakIntoDebugger() noexcept {
  DebugBreak();
  std::abort();
}

}  // namespace QuorvixLog::Platform
