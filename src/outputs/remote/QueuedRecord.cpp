#include "outputs/remote/QueuedRecord.h"

#include <cstring>
#include <utility>

namespace QuorvixLog::Remote {

QueuedRecord QueuedRecord::of(const spdlog::details::log_msg& record) {
  QueuedRecord queued;
  const std::string_view logger(record.logger_name.data(), record.logger_name.size());
  const std::string_view message(record.payload.data(), record.payload.size());
  queued.hasSource_ = !record.source.empty();
  const std::string_view file = queued.hasSource_ && record.source.filename != nullptr
                                    ? std::string_view(record.source.filename)
                                    : std::string_view();
  queued.hasFunction_ = queued.hasSource_ && record.source.funcname != nullptr;
  const std::string_view function = queued.hasFunction_ ? std::string_view(record.source.funcname) : std::string_view();
  std::string& text = queued.text_;
  text.reserve(logger.size() + message.size() + file.size() + function.size() + 4);
  text.append(logger).push_back('\0');
  text.append(message).push_back('\0');
  text.append(file).push_back('\0');
  text.append(function).push_back('\0');
  queued.loggerSize_ = static_cast<std::uint32_t>(logger.size());
  queued.messageSize_ = static_cast<std::uint32_t>(message.size());
  queued.fileSize_ = static_cast<std::uint32_t>(file.size());
  queued.time_ = record.time;
  queued.threadId_ = record.thread_id;
  queued.level_ = static_cast<int>(record.level);
  queued.line_ = record.source.line;
  return queued;
}

QueuedRecord QueuedRecord::notice(std::string text) {
  QueuedRecord queued;
  queued.text_ = std::move(text);
  queued.notice_ = true;
  return queued;
}

spdlog::details::log_msg QueuedRecord::view() const {
  const char* at = text_.data();
  const spdlog::string_view_t logger(at, loggerSize_);
  at += loggerSize_ + 1;
  const spdlog::string_view_t message(at, messageSize_);
  at += messageSize_ + 1;
  const char* file = at;
  at += fileSize_ + 1;
  const spdlog::source_loc source =
      hasSource_ ? spdlog::source_loc(file, line_, hasFunction_ ? at : nullptr) : spdlog::source_loc();
  spdlog::details::log_msg record(time_, source, logger, static_cast<spdlog::level::level_enum>(level_), message);
  record.thread_id = threadId_;
  return record;
}

}  // namespace QuorvixLog::Remote
