#include "subscriptions/TreeNotifications.h"

#include "subscriptions/TreeSubscriptions.h"

namespace QuorvixLog {

void notifyLoggerCreated(std::string_view fullyQualifiedName) { treeSubscriptions().notifyCreated(fullyQualifiedName); }

void notifyLoggerRemoved(std::string_view fullyQualifiedName) noexcept {
  // Only the root has the empty name; it goes only when the process ends.
  if (fullyQualifiedName.empty()) return;
  try {
    treeSubscriptions().notifyRemoved(fullyQualifiedName);
  } catch (...) {
    // Nothing may escape a node's destruction.
  }
}

}  // namespace QuorvixLog
