#include "tree/NodeSinks.h"

#include <algorithm>

#include "common/Exceptions.h"
#include "common/LogLevels.h"
#include "outputs/format/RecordFormatter.h"

namespace QuorvixLog {
namespace {

// Reports the exception being handled and keeps the first one that cost the
// record (a sink that took it despite a failure is only reported). A report
// that cannot be made (no memory for its text) must not cost the other sinks
// their record.
void noteSinkFailure(std::exception_ptr& first, NodeLogger& errors) noexcept {
  std::exception_ptr failure = std::current_exception();
  try {
    std::rethrow_exception(failure);
  } catch (const RecordKeptException& e) {
    errors.reportSinkError(e.what());
    return;
  } catch (const std::exception& e) {
    errors.reportSinkError(e.what());
  } catch (...) {
    errors.reportSinkError("Rethrowing unknown exception in logger");
  }
  if (!first) first = std::move(failure);
}

}  // namespace

void NodeLogger::reportSinkError(const char* text) noexcept {
  try {
    err_handler_(text);
  } catch (...) {
  }
}

void NodeSinks::addWithRecordFormat(const SinkPtr& sink) {
  sink->set_formatter(makeRecordFormatter());
  add(sink);
}

void NodeSinks::add(const SinkPtr& sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sinks_.push_back(sink);
}

void NodeSinks::remove(const SinkPtr& sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

std::exception_ptr NodeSinks::deliver(const Record& record, NodeLogger& errors) {
  std::exception_ptr first;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const SinkPtr& sink : sinks_) {
    if (!sink->should_log(record.level)) continue;
    try {
      sink->log(record);
    } catch (...) {
      noteSinkFailure(first, errors);
    }
  }
  if (static_cast<LogLevel>(record.level) <= Level::Critical) return first;
  for (const SinkPtr& sink : sinks_) {
    try {
      sink->flush();
    } catch (...) {
      noteSinkFailure(first, errors);
    }
  }
  return first;
}

}  // namespace QuorvixLog
