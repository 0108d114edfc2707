/*
 * Reads the running program's path from the /proc/self/exe link; a failed read gives an empty
 * path, not an exception.
 */
#include "platform/ExecutablePath.h"

#include <system_error>

namespace QuorvixLog::Platform {

std::filesystem::path executablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

}  // namespace QuorvixLog::Platform
