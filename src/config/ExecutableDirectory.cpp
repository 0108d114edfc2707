#include "config/ExecutableDirectory.h"

#include "platform/ExecutablePath.h"

namespace QuorvixLog {

std::filesystem::path getExecutableDirectory() {
  const std::filesystem::path executable = Platform::executablePath();
  if (executable.empty()) return {};
  return executable.parent_path();
}

}  // namespace QuorvixLog
