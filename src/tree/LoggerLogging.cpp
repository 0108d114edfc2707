// Logging through a node: no lock, no lookup, no copy of the message.
#include "common/SpdlogLevel.h"
#include "outputs/Record.h"
#include "tree/LoggerNode.h"
#include "tree/NodeSinks.h"

namespace QuorvixLog {

// Sinks print level names from a table that ends after 8: a number that is
// not a message level never reaches them.
std::exception_ptr LoggerNode::logMessage(LogLevel level, std::string_view message) {
  return isMessageLevel(level) ? logMessageOfKnownLevel(level, message) : nullptr;
}

std::exception_ptr LoggerNode::logMessageOfKnownLevel(LogLevel level, std::string_view message) {
  if (!logger_.should_log(spdlogLevel(level))) return nullptr;
  // The record takes the calling thread; the texts are views. Its time is
  // stamped on its way (NodeSinks::deliver).
  const std::string& name = logger_.name();  // the fully qualified name
  Record record(spdlog::log_clock::time_point{}, spdlog::source_loc{}, spdlog::string_view_t(name.data(), name.size()),
                spdlogLevel(level), spdlog::string_view_t(message.data(), message.size()));
  record.format = format_.load(std::memory_order_relaxed);
  return sinks_.deliver(record, logger_);
}

std::exception_ptr LoggerNode::logRecordOfKnownLevel(LogLevel level, std::string_view message,
                                                     const RecordDetails& details) {
  if (!logger_.should_log(spdlogLevel(level))) return nullptr;
  const std::string& name = logger_.name();
  Record record(spdlog::log_clock::time_point{}, details.source, spdlog::string_view_t(name.data(), name.size()),
                spdlogLevel(level), spdlog::string_view_t(message.data(), message.size()));
  record.format = format_.load(std::memory_order_relaxed);
  record.fields = details.fields;
  record.fieldCount = details.fieldCount;
  return sinks_.deliver(record, logger_);
}

bool LoggerNode::shouldLog(LogLevel level) const noexcept { return logger_.should_log(spdlogLevel(level)); }

LogLevel LoggerNode::getLogLevel() const noexcept { return logLevel_.load(std::memory_order_relaxed); }

RecordFormat LoggerNode::getFormat() const noexcept { return format_.load(std::memory_order_relaxed); }

}  // namespace QuorvixLog
