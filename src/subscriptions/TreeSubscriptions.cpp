/*
 * Keeps the subscribers to logger tree changes and calls them. The list is copy-on-write:
 * subscribe and unsubscribe build a new Snapshot and put it in current_, while a notification
 * walks the snapshot it took, without holding mutex_ during the callbacks. walked_ names the
 * snapshots being walked, which lets unsubscribe wait for callbacks still under way. mutex_ covers
 * the swap but not the copying before it, nor nextSubscriptionId_, so callers must not run two
 * list changes at once.
 */
#include "subscriptions/TreeSubscriptions.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "subscriptions/Assertions.h"
#include "subscriptions/TreeChangeGuard.h"

namespace QuorvixLog {
namespace {

void assertOutsideTreeChangeCallback() noexcept {
  assertInvariant(!inTreeChangeCallback(), "tree change notification from inside a tree change callback");
}

void callWithFlagSet(QX_LOG_LoggerTreeCallback callback, void* userData, std::string_view name) {
  TreeChangeCallbackScope scope;
  callback(userData, name.data(), name.size());
}

bool listHolds(const TreeSubscriptions::List& list, std::uint32_t id) {
  return std::any_of(list.begin(), list.end(), [id](const TreeSubscription& s) { return s.id == id; });
}

}  // namespace

void callTreeCallback(QX_LOG_LoggerTreeCallback callback, void* userData, std::string_view name) {
  assertOutsideTreeChangeCallback();
  callWithFlagSet(callback, userData, name);
}

// Holds one snapshot for the length of a notification and keeps it in
// walked_, so that unsubscribe can wait for it.
class TreeSubscriptions::Walk {
 public:
  explicit Walk(const TreeSubscriptions& owner) : owner_(owner) {
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    if (!owner_.current_ || owner_.current_->subscriptions.empty()) return;  // nothing to call or wait for
    // Reserving first means that push_back cannot throw once walkers was raised. The destructor
    // does not run for a half-built Walk, so the count would stay up and unsubscribe could wait
    // forever.
    owner_.walked_.reserve(owner_.walked_.size() + 1);
    snapshot_ = owner_.current_;
    // Only the first walker lists the snapshot and only the last removes it: two overlapping walks
    // take walkers through 1, 2, 1, 0 with a single entry in walked_.
    if (snapshot_->walkers++ == 0) owner_.walked_.push_back(snapshot_.get());
  }
  ~Walk() {
    if (!snapshot_) return;
    // This lock is released before the member snapshot_ is destroyed, so a replaced list whose
    // last walk ends here is freed outside mutex_.
    std::lock_guard<std::mutex> lock(owner_.mutex_);
    if (--snapshot_->walkers > 0) return;
    auto& walked = owner_.walked_;
    walked.erase(std::find(walked.begin(), walked.end(), snapshot_.get()));
    owner_.walkEnded_.notify_all();
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  // Null when there was nothing to call.
  const List* subscriptions() const noexcept { return snapshot_ ? &snapshot_->subscriptions : nullptr; }

 private:
  const TreeSubscriptions& owner_;
  std::shared_ptr<Snapshot> snapshot_;
};

std::shared_ptr<TreeSubscriptions::Snapshot> TreeSubscriptions::current() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool TreeSubscriptions::walkedSnapshotHolds(std::uint32_t id) const {
  return std::any_of(walked_.begin(), walked_.end(),
                     [id](const Snapshot* s) { return listHolds(s->subscriptions, id); });
}

std::uint32_t TreeSubscriptions::subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                                           QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved) {
  auto next = std::make_shared<Snapshot>();
  if (const std::shared_ptr<Snapshot> now = current()) next->subscriptions = now->subscriptions;
  const std::uint32_t id = nextSubscriptionId_;
  next->subscriptions.push_back(TreeSubscription{id, userData, onLoggerCreated, onLoggerRemoved, reserved});
  // Advanced only once the entry is stored: if an allocation throws, neither the list nor the next
  // id has changed.
  ++nextSubscriptionId_;
  std::lock_guard<std::mutex> lock(mutex_);
  current_ = std::move(next);
  return id;
}

bool TreeSubscriptions::unsubscribe(std::uint32_t id) {
  const std::shared_ptr<Snapshot> now = current();
  if (!now) return false;
  const List& list = now->subscriptions;
  const auto found = std::find_if(list.begin(), list.end(), [id](const TreeSubscription& s) { return s.id == id; });
  if (found == list.end()) return false;
  auto next = std::make_shared<Snapshot>();
  next->subscriptions.reserve(list.size() - 1);
  next->subscriptions.insert(next->subscriptions.end(), list.begin(), found);
  next->subscriptions.insert(next->subscriptions.end(), std::next(found), list.end());

  std::unique_lock<std::mutex> lock(mutex_);
  current_ = std::move(next);
  // The new list is already in place, so no new walk can pick up the id; the wait gives up mutex_,
  // which ending walks need. If id 2 leaves [1, 2, 3] during a walk, current_ is [1, 3] and the
  // wait lasts until that walk ends. Afterwards no callback of this id runs. A call from inside a
  // walk that holds the id would wait for itself.
  walkEnded_.wait(lock, [&] { return !walkedSnapshotHolds(id); });
  return true;
}

void TreeSubscriptions::clear() noexcept {
  // Declared before the lock, so destroyed after it is released: the memory is freed outside
  // mutex_. A walk under way still shares its snapshot and needs its entry in walked_, which is
  // therefore left alone then.
  std::shared_ptr<Snapshot> dropped;
  std::vector<const Snapshot*> unused;
  std::lock_guard<std::mutex> lock(mutex_);
  dropped.swap(current_);
  if (walked_.empty()) unused.swap(walked_);  // its capacity too
}

void TreeSubscriptions::notify(QX_LOG_LoggerTreeCallback TreeSubscription::*event, std::string_view name,
                               bool nested) const {
  if (!nested) assertOutsideTreeChangeCallback();
  const Walk walk(*this);
  const List* subscriptions = walk.subscriptions();
  if (subscriptions == nullptr) return;
  // The callbacks get a NUL-terminated text of their own.
  const std::string text(name);
  for (const TreeSubscription& subscription : *subscriptions) {
    // A subscriber may leave either callback null and is then skipped for that event.
    if (QX_LOG_LoggerTreeCallback callback = subscription.*event) {
      if (!nested) assertOutsideTreeChangeCallback();
      callWithFlagSet(callback, subscription.userData, text);
    }
  }
  if (!nested) assertOutsideTreeChangeCallback();
}

void TreeSubscriptions::notifyCreated(std::string_view fullyQualifiedName) const {
  notify(&TreeSubscription::onLoggerCreated, fullyQualifiedName, false);
}

void TreeSubscriptions::notifyRemoved(std::string_view fullyQualifiedName) const noexcept {
  try {
    // A node can die while a callback runs on this thread; passing the flag as nested skips the
    // checks that would otherwise end the process.
    notify(&TreeSubscription::onLoggerRemoved, fullyQualifiedName, inTreeChangeCallback());
  } catch (...) {
    // A node's destruction must go on whatever happens here.
  }
}

TreeSubscriptions& treeSubscriptions() {
  // In static storage and never destroyed; what it holds on the heap goes with
  // clear(), so an unloaded library leaves nothing behind.
  alignas(TreeSubscriptions) static unsigned char storage[sizeof(TreeSubscriptions)];
  static TreeSubscriptions* const subscriptions = new (storage) TreeSubscriptions();
  return *subscriptions;
}

}  // namespace QuorvixLog
