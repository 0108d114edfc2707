// Sinks added by the client: not inherited settings, but always applied to
// the node and its whole living subtree.
#include <algorithm>

#include <spdlog/sinks/dist_sink.h>

#include "tree/LoggerImpl.h"

namespace QuorvixLog {

void LoggerImpl::addSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  std::lock_guard<std::mutex> lock(mutex_);
  addSinkHereLocked(sink);
  walkLivingSubtreeLocked(held, [&](LoggerImpl& child) {
    child.addSinkHereLocked(sink);
    return true;
  });
}

void LoggerImpl::removeSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  std::lock_guard<std::mutex> lock(mutex_);
  removeSinkHereLocked(sink);
  walkLivingSubtreeLocked(held, [&](LoggerImpl& child) {
    child.removeSinkHereLocked(sink);
    return true;
  });
}

void LoggerImpl::addSinkHereLocked(const SinkPtr& sink) {
  if (std::find(addedSinks_.begin(), addedSinks_.end(), sink) == addedSinks_.end()) {
    addedSinks_.push_back(sink);
    distSink_->add_sink(sink);
  }
}

void LoggerImpl::removeSinkHereLocked(const SinkPtr& sink) {
  const auto listed = std::find(addedSinks_.begin(), addedSinks_.end(), sink);
  if (listed != addedSinks_.end()) {
    addedSinks_.erase(listed);
    distSink_->remove_sink(sink);
  }
}

}  // namespace QuorvixLog
