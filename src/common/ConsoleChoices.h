// What a logger's console output does: the streams a record reaches and
// whether its level is coloured. Extensions to interface 2.8.1, whose switch
// is on (Both) or off; the numbers are those of the C constants.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace QuorvixLog {

enum class ConsoleOutput : std::uint8_t {
  Off = 0,
  // Standard output every record, standard error warnings and worse again.
  Both = 1,
  // Records below warning to standard output, the others to standard error only.
  Split = 2,
};

enum class ConsoleColor : std::uint8_t {
  // Colour on a terminal unless NO_COLOR asks otherwise; never into a file or pipe.
  Auto = 0,
  // Colour wherever the stream leads, NO_COLOR notwithstanding.
  On = 1,
  Off = 2,
};

inline std::optional<ConsoleOutput> consoleOutputFromNumber(int value) noexcept {
  if (value < 0 || value > static_cast<int>(ConsoleOutput::Split)) return std::nullopt;
  return static_cast<ConsoleOutput>(value);
}

inline std::optional<ConsoleColor> consoleColorFromNumber(int value) noexcept {
  if (value < 0 || value > static_cast<int>(ConsoleColor::Off)) return std::nullopt;
  return static_cast<ConsoleColor>(value);
}

// The words of the option language.
inline std::optional<ConsoleColor> consoleColorFromWord(std::string_view word) noexcept {
  if (word == "auto") return ConsoleColor::Auto;
  if (word == "on") return ConsoleColor::On;
  if (word == "off") return ConsoleColor::Off;
  return std::nullopt;
}

constexpr std::string_view consoleOutputWord(ConsoleOutput value) noexcept {
  return value == ConsoleOutput::Split ? "split" : value == ConsoleOutput::Both ? "on" : "off";
}

constexpr std::string_view consoleColorWord(ConsoleColor value) noexcept {
  return value == ConsoleColor::On ? "on" : value == ConsoleColor::Off ? "off" : "auto";
}

}  // namespace QuorvixLog
