// The level table: level names and numbers, shared by the level exports and
// the option language. Includes nothing else of the library.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace QuorvixLog
