#include "interface/TreeSubscriptions.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "interface/Assertions.h"
#include "interface/TreeChangeGuard.h"

namespace QuorvixLog {
namespace {

void notifyAll(const TreeSubscriptions::List& list, QX_LOG_LoggerTreeCallback TreeSubscription::*event,
               std::string_view name) {
  // The callback gets a NUL-terminated copy: a view into the node's name is
  // terminated too, but the copy keeps this code independent of that.
  const std::string text(name);
  for (const TreeSubscription& subscription : list) {
    QX_LOG_LoggerTreeCallback callback = subscription.*event;
    if (!callback) continue;
    assertInvariant(!inTreeChangeCallback(), "tree change notification from inside a tree change callback");
    TreeChangeCallbackScope scope;
    callback(subscription.userData, text.c_str(), text.size());
  }
  assertInvariant(!inTreeChangeCallback(), "tree change notification from inside a tree change callback");
}

}  // namespace

std::shared_ptr<TreeSubscriptions::List> TreeSubscriptions::copyOfList() const {
  auto current = snapshot();
  return current ? std::make_shared<List>(*current) : std::make_shared<List>();
}

std::uint32_t TreeSubscriptions::subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                                           QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved) {
  auto next = copyOfList();
  const std::uint32_t id = nextSubscriptionId_;
  next->push_back(TreeSubscription{id, userData, onLoggerCreated, onLoggerRemoved, reserved});
  ++nextSubscriptionId_;
  publish(std::move(next));
  return id;
}

bool TreeSubscriptions::unsubscribe(std::uint32_t id) {
  auto next = copyOfList();
  auto found = std::find_if(next->begin(), next->end(), [id](const TreeSubscription& s) { return s.id == id; });
  if (found == next->end()) return false;
  next->erase(found);
  publish(std::move(next));
  return true;
}

void TreeSubscriptions::clear() noexcept { publish(nullptr); }

void TreeSubscriptions::notifyCreated(std::string_view fullyQualifiedName) const {
  if (auto list = snapshot()) notifyAll(*list, &TreeSubscription::onLoggerCreated, fullyQualifiedName);
}

void TreeSubscriptions::notifyRemoved(std::string_view fullyQualifiedName) const noexcept {
  try {
    if (auto list = snapshot()) notifyAll(*list, &TreeSubscription::onLoggerRemoved, fullyQualifiedName);
  } catch (...) {
    // A node's destruction must go on; the only failure here is memory.
  }
}

std::shared_ptr<const TreeSubscriptions::List> TreeSubscriptions::snapshot() const noexcept {
  return std::atomic_load(&list_);
}

void TreeSubscriptions::publish(std::shared_ptr<const List> list) noexcept { std::atomic_store(&list_, std::move(list)); }

}  // namespace QuorvixLog
