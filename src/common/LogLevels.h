// The level table: level names and numbers, shared by the level exports and
// the option language, and the names printed in log lines. Includes nothing
// outside src/common/.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/PrintedLevelNames.h"

namespace QuorvixLog {

using LogLevel = std::int32_t;

namespace Level {
constexpr LogLevel Verbose = 0;
constexpr LogLevel Trace = 1;
constexpr LogLevel Debug = 2;
constexpr LogLevel Info = 3;
constexpr LogLevel Warning = 4;
constexpr LogLevel Error = 5;
constexpr LogLevel Critical = 6;
constexpr LogLevel Meta = 7;
constexpr LogLevel Off = 0x7FFFFFFF;
}  // namespace Level

// Only these are levels of records; Off is a threshold.
constexpr bool isMessageLevel(LogLevel level) { return level >= Level::Verbose && level <= Level::Meta; }

struct LevelName {
  std::string_view name;  // static, NUL-terminated
  LogLevel value;
};

// Primary names in level order, then off, then the aliases.
inline constexpr std::array<LevelName, 11> levelTable{{
    {"verbose", Level::Verbose},
    {"trace", Level::Trace},
    {"debug", Level::Debug},
    {"info", Level::Info},
    {"warning", Level::Warning},
    {"error", Level::Error},
    {"critical", Level::Critical},
    {"meta", Level::Meta},
    {"off", Level::Off},
    {"all", Level::Verbose},
    {"important", Level::Warning},
}};

// Case-insensitive (ASCII) whole-word lookup; the first matching entry wins.
std::optional<LogLevel> levelFromName(std::string_view name) noexcept;

// The primary name of a value; aliases come last in the table and never win.
std::optional<std::string_view> levelName(LogLevel value) noexcept;

inline constexpr std::array<std::string_view, 9> printedLevelNames = QX_PRINTED_LEVEL_NAMES;

// The name a log line prints for a record's level: eight characters for the
// message levels. A number outside the table prints as its last entry; no
// record of such a level reaches a sink of the library.
constexpr std::string_view printedLevelName(LogLevel level) noexcept {
  return level >= 0 && static_cast<std::size_t>(level) < printedLevelNames.size()
             ? printedLevelNames[static_cast<std::size_t>(level)]
             : printedLevelNames.back();
}

}  // namespace QuorvixLog
