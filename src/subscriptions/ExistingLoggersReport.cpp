#include "subscriptions/ExistingLoggersReport.h"

#include <vector>

#include "subscriptions/Assertions.h"
#include "subscriptions/TreeChangeGuard.h"
#include "subscriptions/TreeSubscriptions.h"
#include "tree/LoggerNode.h"

namespace QuorvixLog {

// The walk keeps a reference to every node still to be reported, so none of
// them can die half-way. libraryMutex keeps the shape of the tree from
// changing; what a concurrent setting push may still do, pruning dead entries
// from a node's children, livingChildren() copies around under the node's lock.
// An explicit stack instead of recursion: a deep tree must not exhaust the
// caller's stack.
void reportExistingLoggers(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated) {
  std::vector<LoggerNode::Ptr> pending{getRootLogger()};
  while (!pending.empty()) {
    const LoggerNode::Ptr node = std::move(pending.back());
    pending.pop_back();
    callTreeCallback(onLoggerCreated, userData, node->fullyQualifiedName());
    std::vector<LoggerNode::Ptr> children = node->livingChildren();
    pending.insert(pending.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
  }
  assertInvariant(!inTreeChangeCallback(), "tree change notification from inside a tree change callback");
}

}  // namespace QuorvixLog
