// One record as handed to client code.
#pragma once

#include <cstdint>
#include <string>

namespace QuorvixLog {

struct LogEntry {
  std::string loggerName;        // fully qualified; empty for the root
  std::int32_t level;            // 0 verbose .. 7 meta
  std::int64_t time;             // 100 ns intervals since 1970-01-01 UTC
  std::uint64_t threadId;        // as the line's thread field shows it
  std::string message;           // as logged
  std::string formattedMessage;  // the whole formatted line with its line end
};

}  // namespace QuorvixLog
