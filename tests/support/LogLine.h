// The fields of a line in the library's format
// "[level] [YYYY-MM-DDTHH:MM:SS.nnnnnnnnn] [pid:tid] [name] message".
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qxtest {

struct LogLine {
  std::string level;      // the 8-character level name
  std::string timestamp;  // as printed, UTC with nanoseconds
  std::uint64_t processId;
  std::uint64_t threadId;
  std::string loggerName;
  std::string message;
};

namespace detail {

// Consumes text from the front of rest; false when rest does not start so.
inline bool take(std::string_view& rest, std::string_view text) {
  if (rest.substr(0, text.size()) != text) return false;
  rest.remove_prefix(text.size());
  return true;
}

// Consumes a field of the given shape: '9' a digit, any other character itself.
inline bool takeShaped(std::string_view& rest, std::string_view shape, std::string& field) {
  if (rest.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(rest[i])) != 0;
    if (shape[i] == '9' ? !digit : rest[i] != shape[i]) return false;
  }
  field.assign(rest.substr(0, shape.size()));
  rest.remove_prefix(shape.size());
  return true;
}

inline bool takeNumber(std::string_view& rest, std::uint64_t& number) {
  std::size_t digits = 0;
  number = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) {
    number = number * 10 + static_cast<std::uint64_t>(rest[digits] - '0');
    ++digits;
  }
  rest.remove_prefix(digits);
  return digits > 0;
}

}  // namespace detail

// Parses one line (without its CR LF); nothing if it has another layout.
inline std::optional<LogLine> parseLogLine(std::string_view line) {
  LogLine fields;
  std::string_view rest = line;
  if (!detail::take(rest, "[") || rest.size() < 8) return std::nullopt;
  fields.level.assign(rest.substr(0, 8));
  rest.remove_prefix(8);
  if (!detail::take(rest, "] [") ||
      !detail::takeShaped(rest, "9999-99-99T99:99:99.999999999", fields.timestamp) ||
      !detail::take(rest, "] [") || !detail::takeNumber(rest, fields.processId) || !detail::take(rest, ":") ||
      !detail::takeNumber(rest, fields.threadId) || !detail::take(rest, "] [")) {
    return std::nullopt;
  }
  const std::size_t nameEnd = rest.find(']');
  if (nameEnd == std::string_view::npos) return std::nullopt;
  fields.loggerName.assign(rest.substr(0, nameEnd));
  rest.remove_prefix(nameEnd);
  if (!detail::take(rest, "] ")) return std::nullopt;
  fields.message.assign(rest);
  return fields;
}

}  // namespace qxtest
