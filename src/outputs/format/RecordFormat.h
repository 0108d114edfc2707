// The formats of the library's text outputs, and their names in the option
// language and at the C interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace QuorvixLog {

// The numbers are the C interface's QX_LOG_FORMAT_* values.
enum class RecordFormat : std::uint8_t {
  Text = 0,    // the line of interface 2.8.1, CR LF
  TextLf = 1,  // the same line, LF
  Json = 2,    // one JSON object a line, LF
};

inline constexpr std::size_t recordFormatCount = 3;
inline constexpr std::string_view recordFormatNames[recordFormatCount] = {"text", "text-lf", "json"};

inline constexpr std::string_view recordFormatName(RecordFormat format) {
  return recordFormatNames[static_cast<std::size_t>(format)];
}

inline std::optional<RecordFormat> recordFormatFromName(std::string_view name) {
  for (std::size_t i = 0; i < sizeof recordFormatNames / sizeof recordFormatNames[0]; ++i) {
    if (recordFormatNames[i] == name) return static_cast<RecordFormat>(i);
  }
  return std::nullopt;
}

inline std::optional<RecordFormat> recordFormatFromNumber(std::int32_t number) {
  if (number < 0 || number > static_cast<std::int32_t>(RecordFormat::Json)) return std::nullopt;
  return static_cast<RecordFormat>(number);
}

}  // namespace QuorvixLog
