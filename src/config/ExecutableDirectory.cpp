#include "config/ExecutableDirectory.h"

#include "platform/ExecutablePath.h"
#include "common/Lasting.h"

#include <optional>

namespace QuorvixLog {

namespace {
std::optional<std::filesystem::path>& directoryOverride() {
  static Lasting<std::optional<std::filesystem::path>> directory;
  return *directory;
}
}  // namespace

void overrideExecutableDirectory(std::filesystem::path directory) { directoryOverride() = std::move(directory); }

std::filesystem::path getExecutableDirectory() {
  if (directoryOverride()) return *directoryOverride();
  const std::filesystem::path executable = Platform::executablePath();
  if (executable.empty()) return {};
  return executable.parent_path();
}

}  // namespace QuorvixLog
