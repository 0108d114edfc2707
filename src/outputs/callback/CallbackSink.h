// The sink that hands each record to client code as a LogEntry.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <spdlog/sinks/base_sink.h>

#include "outputs/callback/LogEntry.h"

namespace QuorvixLog {

// Serves both the callback sinks that clients add to loggers and the message
// callback setting. The base is left default-constructed: threshold 0 and
// spdlog's default formatter (local time, CR LF); the tree gives a message
// callback's sink the formatter of the record formats when it joins a node.
class CallbackSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  using Callback = std::function<void(const LogEntry&)>;

  // Throws std::invalid_argument for an empty callback: delivery must always
  // have someone to call.
  explicit CallbackSink(Callback function) : callback(std::move(function)) {
    if (!callback) throw std::invalid_argument("CallbackSink needs a callback");
  }

 protected:
  // Runs with the sink's lock held (base_sink::log).
  void sink_it_(const spdlog::details::log_msg& msg) override {
    LogEntry entry;
    const std::string_view name(msg.logger_name.data(), msg.logger_name.size());
    entry.loggerName.assign(name.substr(0, name.find('\0')));
    entry.level = static_cast<std::int32_t>(msg.level);
    entry.time = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
                     msg.time.time_since_epoch())
                     .count();
    entry.threadId = static_cast<std::uint64_t>(msg.thread_id);
    entry.message.assign(msg.payload.data(), msg.payload.size());
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    entry.formattedMessage.assign(formatted.data(), formatted.size());
    callback(entry);
  }

  void flush_() override {}

 private:
  // Never empty.
  Callback callback;
};

}  // namespace QuorvixLog
