#include "files/LogFileSink.h"

#include <utility>

#include "common/LogLevels.h"

namespace QuorvixLog::Files {

LogFileSink::LogFileSink(std::shared_ptr<LogFile> file, HeaderSource header)
    : file_(std::move(file)), headerUser_(header != nullptr) {
  if (headerUser_) file_->addHeaderUser(header);
}

LogFileSink::~LogFileSink() {
  if (headerUser_) file_->removeHeaderUser();
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t line;
  formatter_->format(message, line);
  file_->append(std::string_view(line.data(), line.size()), message.level >= Level::Warning);
}

void LogFileSink::flush_() { file_->flush(); }

}  // namespace QuorvixLog::Files
