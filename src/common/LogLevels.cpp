/*
 * Scans levelTable in both directions, name to number and number to name, comparing letters
 * without the locale.
 */
#include "common/LogLevels.h"

namespace QuorvixLog {
namespace {

constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

}  // namespace

std::optional<LogLevel> levelFromName(std::string_view name) noexcept {
  for (const auto& entry : levelTable)
    if (equalsIgnoringAsciiCase(entry.name, name)) return entry.value;
  return std::nullopt;
}

std::optional<std::string_view> levelName(LogLevel value) noexcept {
  // Value 4 stops at "warning" before it reaches "important", so a level given by an alias comes
  // back under its primary name.
  for (const auto& entry : levelTable)
    if (entry.value == value) return entry.name;
  return std::nullopt;
}

}  // namespace QuorvixLog
