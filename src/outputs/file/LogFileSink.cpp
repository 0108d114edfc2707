#include "outputs/file/LogFileSink.h"

#include <string_view>
#include <utility>

#include "files/OpenFiles.h"

#include "common/LogLevels.h"
#include "outputs/file/FileCommits.h"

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
  const std::string_view lines(line_.data(), line_.size());
  if (message.level < Level::Warning) {
    file_->append(lines, false);
    return;
  }
  const Files::LogFile::Ticket ticket = file_->appendForCommit(lines);
  if (!FileCommits::hold(file_, ticket)) file_->commit(ticket);
}

void LogFileSink::flush_() { file_->flush(); }

}  // namespace QuorvixLog
