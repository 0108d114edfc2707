// The formatter of every sink the library configures.
#pragma once

#include <memory>
#include <optional>

#include <spdlog/formatter.h>

#include "outputs/Record.h"
#include "outputs/format/JsonFormatter.h"
#include "outputs/format/LineFormatter.h"
#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

// Writes each record in a fixed format (a log file: one format per file) or
// in the format its logger asks for (console and message callback sinks,
// which nodes of different formats share). Every log_msg it is given must be
// a Record: the library's sinks only receive records from NodeSinks, and the
// library's own renderings (the metadata header) build Records too. A record
// that carries its lines (RecordLines.h) is copied from them, so that each
// format of it is formatted once.
class RecordFormatter final : public spdlog::formatter {
 public:
  explicit RecordFormatter(std::optional<RecordFormat> fixed) noexcept : fixed_(fixed) {}
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  // Formats record in format, whatever this formatter's own choice.
  void formatAs(const Record& record, RecordFormat format, spdlog::memory_buf_t& dest);
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  std::optional<RecordFormat> fixed_;
  LineFormatter text_{LineFormatter::LineEnd::CrLf};
  LineFormatter textLf_{LineFormatter::LineEnd::Lf};
  JsonFormatter json_;
};

// For a sink that nodes of several formats share.
std::unique_ptr<spdlog::formatter> makeRecordFormatter();

}  // namespace QuorvixLog
