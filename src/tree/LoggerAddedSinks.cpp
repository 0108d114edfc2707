// Sinks added by the client: not inherited settings, but always applied to
// the node and its whole living subtree.
#include <algorithm>

#include "tree/LoggerImpl.h"
#include "tree/NodeSinks.h"

namespace QuorvixLog {

void LoggerImpl::addSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  addSinkHere(sink, held);
}

void LoggerImpl::removeSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  removeSinkHere(sink, held);
}

void LoggerImpl::addSinkHere(const SinkPtr& sink, HeldNodes& held) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (std::find(addedSinks_.begin(), addedSinks_.end(), sink) == addedSinks_.end()) {
    addedSinks_.push_back(sink);
    distSink_->add(sink);
  }
  forEachLivingChildLocked(held, [&](LoggerImpl& child) { child.addSinkHere(sink, held); });
}

void LoggerImpl::removeSinkHere(const SinkPtr& sink, HeldNodes& held) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto listed = std::find(addedSinks_.begin(), addedSinks_.end(), sink);
  if (listed != addedSinks_.end()) {
    addedSinks_.erase(listed);
    distSink_->remove(sink);
  }
  forEachLivingChildLocked(held, [&](LoggerImpl& child) { child.removeSinkHere(sink, held); });
}

}  // namespace QuorvixLog
