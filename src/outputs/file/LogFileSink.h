// The spdlog sink of a log file: hands each record's line in the file's
// format to the file's writer. Warnings and worse are written out, with
// everything before them, before the record returns: at once, or when the
// delivery's FileCommits completes.
//
// It has no lock and no formatter of its own: the line comes from the
// record's lines (RecordLines.h), which its node formats before the fan-out
// lock, and the writer's buffers take it under their own lock.
#pragma once

#include <memory>
#include <string>

#include <spdlog/sinks/sink.h>

#include "files/LogFile.h"
#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

class LogFileSink final : public spdlog::sinks::sink {
 public:
  // Writes through the given writer of the file, every line in format. With
  // a header source, the sink is one of the file's header users: the header
  // was written when the writer was made or is written now, and after every
  // later open, while the sink lives.
  LogFileSink(std::shared_ptr<Files::LogFile> file, RecordFormat format, Files::HeaderSource header);
  ~LogFileSink() override;

  // Takes only Records (NodeSinks delivers nothing else).
  void log(const spdlog::details::log_msg& message) override;
  void flush() override;
  // The lines are the file's format: patterns and formatters are not used.
  void set_pattern(const std::string& pattern) override;
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override;

  Files::LogFile& writer() const noexcept { return *file_; }
  RecordFormat lineFormat() const noexcept { return format_; }

 private:
  const std::shared_ptr<Files::LogFile> file_;
  const RecordFormat format_;
  const bool headerUser_;
};

}  // namespace QuorvixLog
