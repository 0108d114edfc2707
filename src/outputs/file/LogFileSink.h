// The spdlog sink of a log file: formats each record in the file's format
// and hands the line to the file's writer. Warnings and worse are written
// out, with everything before them, before the record returns: at once, or
// when the delivery's FileCommits completes.
#pragma once

#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "files/LogFile.h"

namespace QuorvixLog {

class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Writes through the given writer of the file. With a header source, the
  // sink is one of the file's header users: the header was written when the
  // writer was made or is written now, and after every later open, while the
  // sink lives.
  LogFileSink(std::shared_ptr<Files::LogFile> file, Files::HeaderSource header);
  ~LogFileSink() override;

  const Files::LogFile& file() const noexcept { return *file_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  std::shared_ptr<Files::LogFile> file_;
  bool headerUser_;
  // Kept between records (the sink's lock guards it): a line longer than
  // the buffer's inline room, as json lines with a source and fields often
  // are, then costs no allocation each.
  spdlog::memory_buf_t line_;
};

}  // namespace QuorvixLog
