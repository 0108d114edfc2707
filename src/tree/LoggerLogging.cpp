// Logging through a node: no lock, no lookup, no copy of the message.
#include <spdlog/logger.h>

#include "tree/LoggerImpl.h"
#include "tree/SpdlogLevel.h"

namespace QuorvixLog {

void LoggerImpl::logMessage(LogLevel level, std::string_view message) {
  if (!logger_->should_log(spdlogLevel(level))) return;
  // Sinks print level names from a table that ends after 8: a number that is
  // not a message level never reaches them.
  if (!isMessageLevel(level)) return;
  // This overload takes the text as it is; only the ones with arguments format.
  logger_->log(spdlogLevel(level), spdlog::string_view_t(message.data(), message.size()));
}

bool LoggerImpl::shouldLog(LogLevel level) const noexcept { return logger_->should_log(spdlogLevel(level)); }

LogLevel LoggerImpl::getLogLevel() const noexcept { return logLevel_.load(std::memory_order_relaxed); }

}  // namespace QuorvixLog
