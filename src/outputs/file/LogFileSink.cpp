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
  line_.clear();
  formatter_->format(message, line_);
  file_->append(std::string_view(line_.data(), line_.size()), message.level >= Level::Warning);
}

void LogFileSink::flush_() { file_->flush(); }

}  // namespace QuorvixLog
