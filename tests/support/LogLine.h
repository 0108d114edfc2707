// The fields of a line in the library's format
// "[level] [YYYY-MM-DDTHH:MM:SS.nnnnnnnnn] [pid:tid] [name] message".
#pragma once

#include <cstdint>
#include <optional>
#include <regex>
#include <string>

namespace qxtest {

struct LogLine {
  std::string level;      // the 8-character level name
  std::string timestamp;  // as printed, UTC with nanoseconds
  std::uint64_t processId;
  std::uint64_t threadId;
  std::string loggerName;
  std::string message;
};

// Parses one line (without its CR LF); nothing if it has another layout.
inline std::optional<LogLine> parseLogLine(const std::string& line) {
  static const std::regex layout(
      R"(^\[(.{8})\] \[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9})\] \[(\d+):(\d+)\] \[([^\]]*)\] ([\s\S]*)$)");
  std::smatch match;
  if (!std::regex_match(line, match, layout)) return std::nullopt;
  return LogLine{match[1], match[2], std::stoull(match[3]), std::stoull(match[4]), match[5], match[6]};
}

}  // namespace qxtest
