// The library's line formats: text (CR LF) and text-lf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <spdlog/formatter.h>

#include "outputs/Record.h"
#include "outputs/format/TextWriting.h"

namespace QuorvixLog {

// Writes "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v" in UTC with CR LF (or
// LF), the bytes spdlog's pattern formatter gives for that pattern, without
// its per-flag calls: the date and time text is kept for the current second
// and the process id text for the current id, so a record costs a few copies
// and two number conversions, and no allocation beyond growing dest.
//
// A record with fields gets them after the message, before the line end, as
// " {key=value, key=value}" in the order given. In keys and values a
// backslash, comma, equals sign and braces are preceded by a backslash, and
// every byte below 0x20 and 0x7F is written as \xHH: the fields part of a
// line has one reading and no line break. A record without fields is the line
// of interface 2.8.1, byte for byte. Like every spdlog formatter it is used
// by one thread at a time: a sink's, under its lock, or one borrowed for a
// record (RecordLines.h). It marks the level word (without its padding) as
// the record's colour range, the part a console sink may colour.
class LineFormatter final : public spdlog::formatter {
 public:
  enum class LineEnd { CrLf, Lf };

  explicit LineFormatter(LineEnd end = LineEnd::CrLf) noexcept : end_(end) {}
  // msg is taken as it is: fields only come through formatRecord.
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  void formatRecord(const Record& record, spdlog::memory_buf_t& dest);
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  void formatLine(const spdlog::details::log_msg& msg, const RecordField* fields, std::size_t fieldCount,
                  spdlog::memory_buf_t& dest);

  LineEnd end_;
  TextWriting::Stamps stamps_;
};

// A new formatter of the text format (CR LF), as interface 2.8.1 writes lines.
std::unique_ptr<spdlog::formatter> makeLineFormatter();

// The bytes of one info line of this process and thread with an empty message
// for the logger of that fully qualified name: about the least a record of
// that logger takes in a file.
std::size_t emptyLineLength(std::string_view loggerName);

}  // namespace QuorvixLog
