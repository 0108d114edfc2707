// The spdlog sink of a log file: formats each record with the node's line
// format and hands the line to the file's writer. Warnings and worse are
// written out, with everything before them, before the record returns.
#pragma once

#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include <optional>
#include <string_view>

#include "files/LogFile.h"
#include "files/RotationPolicy.h"

namespace QuorvixLog::Files {

class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Writes through the process's one writer of the named file
  // (sharedLogFile). With a header source, the sink is one of the file's
  // header users: the header is written now and after every later open.
  LogFileSink(std::string_view name, const std::optional<RotationPolicy>& rotation, HeaderSource header);
  ~LogFileSink() override;

  const LogFile& file() const noexcept { return *file_; }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  std::shared_ptr<LogFile> file_;
  bool headerUser_;
};

}  // namespace QuorvixLog::Files
