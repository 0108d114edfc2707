#include "platform/FileKey.h"

#include <windows.h>

#include "platform/FileAccess.h"

namespace QuorvixLog::Platform {

// NTFS compares names without regard to case, by the system's upper-case
// table; CharUpperBuffW folds by the same table.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path) {
  std::wstring key = absolutePath(path).native();
  if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace QuorvixLog::Platform
