/*
 * Formats each spdlog record into a line and appends it to a writer that other sinks of the same
 * file may share.
 */
#include "files/LogFileSink.h"

#include "files/OpenFiles.h"
#include "files/SharedLogFiles.h"

#include "common/LogLevels.h"

namespace QuorvixLog::Files {

LogFileSink::LogFileSink(std::string_view name, const std::optional<RotationPolicy>& rotation, HeaderSource header)
    : file_(sharedLogFile(name, rotation, header)), headerUser_(header != nullptr) {
  registerSinkLock(mutex_);
}

LogFileSink::~LogFileSink() {
  unregisterSinkLock(mutex_);
  // The writer may outlive this sink through its other owners, so the header request is withdrawn
  // by hand.
  if (headerUser_) file_->removeHeaderUser();
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t line;
  formatter_->format(message, line);
  file_->append(std::string_view(line.data(), line.size()), message.level >= Level::Warning);
}

void LogFileSink::flush_() { file_->flush(); }

}  // namespace QuorvixLog::Files
