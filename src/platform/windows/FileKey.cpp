#include "platform/FileKey.h"

#include <windows.h>

#include "platform/FileAccess.h"

namespace QuorvixLog::Platform {

// NTFS compares names without regard to case, by the system's upper-case
// table; CharUpperBuffW folds by the same table. An absolute name comes back
// from absolutePath as it was: normalising makes "." and "/" agree.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path) {
  std::wstring key = absolutePath(path).lexically_normal().native();
  if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace QuorvixLog::Platform
