// Sinks added by the client: not inherited settings, but always applied to
// the node and its whole living subtree.
#include <algorithm>

#include "tree/LoggerNode.h"
#include "tree/NodeSinks.h"

namespace QuorvixLog {

void LoggerNode::addSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  std::lock_guard<std::mutex> lock(mutex_);
  addSinkHereLocked(sink);
  walkLivingSubtreeLocked(held, [&](LoggerNode& child) {
    child.addSinkHereLocked(sink);
    return true;
  });
}

void LoggerNode::removeSink(const SinkPtr& sink) {
  HeldNodes held;  // released after the walk's locks
  std::lock_guard<std::mutex> lock(mutex_);
  removeSinkHereLocked(sink);
  walkLivingSubtreeLocked(held, [&](LoggerNode& child) {
    child.removeSinkHereLocked(sink);
    return true;
  });
}

void LoggerNode::addSinkHereLocked(const SinkPtr& sink) {
  if (std::find(addedSinks_.begin(), addedSinks_.end(), sink) == addedSinks_.end()) {
    addedSinks_.push_back(sink);
    sinks_.add(sink);
  }
}

void LoggerNode::removeSinkHereLocked(const SinkPtr& sink) {
  const auto listed = std::find(addedSinks_.begin(), addedSinks_.end(), sink);
  if (listed != addedSinks_.end()) {
    addedSinks_.erase(listed);
    sinks_.remove(sink);
  }
}

}  // namespace QuorvixLog
