/*
 * Publishes the subscription list as snapshots and runs the callbacks from them. A change copies
 * the current list, edits the copy and swaps it in, so a published list is never edited in place.
 * A notification holds one snapshot through a Walk and goes through it with mutex_ free; a change
 * made meanwhile shows only in later notifications. Each callback runs inside a
 * TreeChangeCallbackScope, which marks the thread for its duration.
 */
#include "interface/TreeSubscriptions.h"

#include <algorithm>
#include <string>
#include <utility>

#include "interface/Assertions.h"
#include "interface/TreeChangeGuard.h"

namespace QuorvixLog {
namespace {

void assertOutsideTreeChangeCallback() noexcept {
  assertInvariant(!inTreeChangeCallback(), "tree change notification from inside a tree change callback");
}

}  // namespace

void callTreeCallback(QX_LOG_LoggerTreeCallback callback, void* userData, std::string_view name) {
  assertOutsideTreeChangeCallback();
  TreeChangeCallbackScope scope;
  // The length passed leaves out the terminating NUL.
  callback(userData, name.data(), name.size());
}

// Holds one snapshot for the length of a notification and keeps its walker
// count, so that unsubscribe can wait for it.
class TreeSubscriptions::Walk {
 public:
  explicit Walk(const TreeSubscriptions& owner) : owner_(owner) {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    // Taking the snapshot and counting in happen under one lock, so unsubscribe cannot swap the
    // list and see no walker between the two steps.
    snapshot_ = owner_.current_;
    ++snapshot_->walkers;
  }
  ~Walk() {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    // The count drops under the same mutex the waiter tests it with, so the wake-up cannot be
    // missed.
    if (--snapshot_->walkers == 0) owner_.walkEnded_.notify_all();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  const List& subscriptions() const noexcept { return snapshot_->subscriptions; }

 private:
  const TreeSubscriptions& owner_;
  std::shared_ptr<Snapshot> snapshot_;
};

TreeSubscriptions::TreeSubscriptions() : current_(std::make_shared<Snapshot>()) {}

std::shared_ptr<TreeSubscriptions::Snapshot> TreeSubscriptions::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

std::shared_ptr<TreeSubscriptions::Snapshot> TreeSubscriptions::replaceCurrent(std::shared_ptr<Snapshot> next) {
  std::lock_guard<std::mutex> lock(mutex_);
  // After the swap next holds the old snapshot. Returning it lets the caller drop it once mutex_
  // is free, so a list is not destroyed under the lock.
  std::swap(current_, next);
  return next;
}

std::uint32_t TreeSubscriptions::subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                                           QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved) {
  auto next = std::make_shared<Snapshot>();
  // Only the list is copied. The new snapshot starts with no walkers, and walks in progress stay
  // counted on the old one.
  next->subscriptions = current()->subscriptions;
  const std::uint32_t id = nextSubscriptionId_;
  next->subscriptions.push_back(TreeSubscription{id, userData, onLoggerCreated, onLoggerRemoved, reserved});
  // Advanced only after push_back has succeeded, so running out of memory there uses up no id and
  // leaves the published list as it was.
  ++nextSubscriptionId_;
  replaceCurrent(std::move(next));
  return id;
}

bool TreeSubscriptions::unsubscribe(std::uint32_t id) {
  // This reference keeps the snapshot alive while list and found point into it.
  const std::shared_ptr<Snapshot> now = current();
  const List& list = now->subscriptions;
  const auto found =
      std::find_if(list.begin(), list.end(), [id](const TreeSubscription& s) { return s.id == id; });
  if (found == list.end()) return false;
  auto next = std::make_shared<Snapshot>();
  // Removing id 2 from 1, 2, 3 copies 1 and then 3, keeping registration order. All allocation is
  // done before the swap, so a failure changes nothing.
  next->subscriptions.reserve(list.size() - 1);
  next->subscriptions.insert(next->subscriptions.end(), list.begin(), found);
  next->subscriptions.insert(next->subscriptions.end(), std::next(found), list.end());

  std::unique_lock<std::mutex> lock(mutex_);
  const std::shared_ptr<Snapshot> old = std::exchange(current_, std::move(next));
  // Waiting releases mutex_, which a Walk needs in order to count itself out.
  walkEnded_.wait(lock, [&] { return old->walkers == 0; });
  return true;
}

void TreeSubscriptions::clear() noexcept {
  try {
    replaceCurrent(std::make_shared<Snapshot>());
  } catch (...) {
    // Only at unload, and only out of memory: the list then stays.
  }
}

void TreeSubscriptions::notify(QX_LOG_LoggerTreeCallback TreeSubscription::*event, std::string_view name) const {
  // The callbacks get a NUL-terminated text of their own.
  const std::string text(name);
  const Walk walk(*this);
  // A callback that throws ends the loop, so later subscriptions miss this event; the Walk still
  // counts itself out.
  for (const TreeSubscription& subscription : walk.subscriptions()) {
    // A subscription whose callback for this event is null is passed over.
    if (QX_LOG_LoggerTreeCallback callback = subscription.*event) callTreeCallback(callback, subscription.userData, text);
  }
  assertOutsideTreeChangeCallback();
}

// Lets an exception through to the code creating the logger, unlike notifyRemoved.
void TreeSubscriptions::notifyCreated(std::string_view fullyQualifiedName) const {
  notify(&TreeSubscription::onLoggerCreated, fullyQualifiedName);
}

void TreeSubscriptions::notifyRemoved(std::string_view fullyQualifiedName) const noexcept {
  try {
    notify(&TreeSubscription::onLoggerRemoved, fullyQualifiedName);
  } catch (...) {
    // A node's destruction must go on whatever happens here.
  }
}

}  // namespace QuorvixLog
