#include "config/ExecutableDirectory.h"

#include <optional>

#include "common/Lasting.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace QuorvixLog {

namespace {

constexpr std::string_view executableDirectoryPlaceholder = "{EXE_DIR}";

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

std::optional<std::string_view> afterExecutableDirectoryPrefix(std::string_view name) {
  const std::size_t length = executableDirectoryPlaceholder.size();
  if (name.size() <= length || name.substr(0, length) != executableDirectoryPlaceholder) return std::nullopt;
  if (!Platform::isPathSeparator(name[length])) return std::nullopt;
  return name.substr(length + 1);
}

std::filesystem::path pathOfFileName(std::string_view name) {
  if (const auto rest = afterExecutableDirectoryPrefix(name))
    return getExecutableDirectory() / Platform::pathFromNarrow(*rest);
  return Platform::pathFromNarrow(name);
}

std::string expandLogFileName(std::string_view name) {
  if (!afterExecutableDirectoryPrefix(name)) return std::string(name);
  return Platform::narrowFromPath(pathOfFileName(name));
}

}  // namespace QuorvixLog
