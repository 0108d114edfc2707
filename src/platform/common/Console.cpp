// What the console sinks of both systems share: the level colours and the
// environment's veto.
#include "platform/Console.h"

#include <cstdlib>
#include <string>

namespace QuorvixLog::Platform {

std::string_view ansiLevelColor(LogLevel level) noexcept {
  switch (level) {
    case Level::Verbose:
      return "\x1b[90m";  // grey
    case Level::Trace:
      return "\x1b[34m";  // blue
    case Level::Debug:
      return "\x1b[36m";  // cyan
    case Level::Info:
      return "\x1b[32m";  // green
    case Level::Warning:
      return "\x1b[1;33m";  // bold yellow
    case Level::Error:
      return "\x1b[1;31m";  // bold red
    case Level::Critical:
      return "\x1b[1;37;41m";  // bold white on red
    default:
      return "\x1b[35m";  // magenta: meta
  }
}

std::string ansiColoredLine(std::string_view line, std::size_t start, std::size_t end, LogLevel level) {
  const std::string_view color = ansiLevelColor(level);
  std::string out;
  out.reserve(line.size() + color.size() + ansiColorEnd.size());
  out.append(line.substr(0, start)).append(color).append(line.substr(start, end - start)).append(ansiColorEnd);
  return out.append(line.substr(end));
}

bool noColorRequested() noexcept {
  // Once: getenv races with a program's setenv, and a console sink writes
  // from any thread.
  static const bool requested = [] {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
  }();
  return requested;
}

}  // namespace QuorvixLog::Platform
