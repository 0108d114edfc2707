#include "outputs/file/LogFileSink.h"

#include <string_view>
#include <utility>

#include "files/OpenFiles.h"

#include "common/LogLevels.h"
#include "files/Flusher.h"

namespace QuorvixLog {

LogFileSink::LogFileSink(std::shared_ptr<Files::LogFile> file, Files::HeaderSource header)
    : file_(std::move(file)), headerUser_(header != nullptr) {
  Files::registerSinkLock(mutex_);
}

LogFileSink::~LogFileSink() {
  Files::unregisterSinkLock(mutex_);
  if (headerUser_) file_->removeHeaderUser();
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t line;
  formatter_->format(message, line);
  file_->append(std::string_view(line.data(), line.size()), message.level >= Level::Warning);
}

void LogFileSink::flush_() { file_->flush(); }

}  // namespace QuorvixLog
