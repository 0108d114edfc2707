// The json format: JSON Lines, one object a record.
#pragma once

#include <memory>

#include <spdlog/formatter.h>

#include "outputs/Record.h"
#include "outputs/format/TextWriting.h"
#include "outputs/format/ThreadNames.h"

namespace QuorvixLog {

// One object a line, LF-terminated, members in this order:
//   "time"     RFC 3339 in UTC with nanoseconds and "Z"
//   "level"    the level's name in lower case, "verbose" .. "meta"
//   "logger"   the fully qualified name ("" for the root)
//   "pid", "tid"  numbers, as the text line shows them
//   "thread"   the thread's name, only when it has one
//   "message"
//   "file", "line", "function"  only when the record carries its source
//                               (function only when given)
//   "fields"   an object of strings, only when the record has fields; a key
//              given twice is written twice, as given
// Texts are UTF-8: '"', '\\' and the bytes below 0x20 are escaped (\n, \r,
// \t, \b, \f, else \u00XX; NUL is \u0000), and every byte that is not part of
// a well-formed UTF-8 sequence becomes U+FFFD. A line break in a message
// therefore never ends the line. Used by one thread at a time, as LineFormatter.
class JsonFormatter final : public spdlog::formatter {
 public:
  // Takes msg as a Record without fields or source beyond its own.
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  void formatRecord(const Record& record, spdlog::memory_buf_t& dest);
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  void formatObject(const spdlog::details::log_msg& msg, const RecordField* fields, std::size_t fieldCount,
                    spdlog::memory_buf_t& dest);

  TextWriting::Stamps stamps_;
  ThreadNameView threadNames_;
};

}  // namespace QuorvixLog
