#include "platform/ExecutablePath.h"

#include <windows.h>

namespace QuorvixLog::Platform {

std::filesystem::path executablePath() {
  constexpr DWORD capacity = 1024;
  wchar_t buffer[capacity];
  // The module of the process's executable, not this DLL.
  const DWORD length = GetModuleFileNameW(GetModuleHandleA(nullptr), buffer, capacity);
  if (length == 0 || length >= capacity) return {};
  return std::filesystem::path(std::wstring(buffer, length));
}

}  // namespace QuorvixLog::Platform
