// The registered tree change subscriptions and the notifications sent to them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "QuorvixLog.h"

namespace QuorvixLog {

struct TreeSubscription {
  std::uint32_t id;
  void* userData;
  QX_LOG_LoggerTreeCallback onLoggerCreated;
  QX_LOG_LoggerTreeCallback onLoggerRemoved;
  void* reserved;  // kept, never read
};

// Calls one tree change callback with inTreeChangeCallback set, asserting
// that this thread is not inside one already. name must end in a NUL.
void callTreeCallback(QX_LOG_LoggerTreeCallback callback, void* userData, std::string_view name);

// Subscribe and unsubscribe run with libraryMutex held, and so do creation
// notifications and most removal notifications. A removal can also run on a
// thread without libraryMutex: a setting push that held the last reference to
// a node whose handle another thread freed meanwhile. Taking libraryMutex
// there would invert the lock order (that thread may hold node locks), so the
// list is published instead as an immutable snapshot:
//
// - Writers (libraryMutex held) build a new list and swap it in under mutex_.
// - A notification takes the current snapshot under mutex_, enters it in
//   walks_, and calls the callbacks with mutex_ released.
// - unsubscribe swaps in a list without the subscription and then waits until
//   no walk is left on a snapshot that still holds it. Once it returns, no
//   callback of that subscription runs any more, and the client may release
//   its userData.
//
// mutex_ is taken last and is never held while client code runs or while any
// other lock is taken. The wait cannot deadlock: the unsubscribing thread holds
// only libraryMutex, and a walk without libraryMutex never needs it (its
// callbacks are refused every guarded export, and nothing else takes it).
//
// A removal can even start on a thread that is inside a tree change callback
// already: the callback pushes a setting (allowed there) and the push drops
// the last reference to a node freed by another thread. Such a removal is
// delivered nested, with the flag still set; every other notification asserts
// that the flag is clear.
class TreeSubscriptions {
 public:
  using List = std::vector<TreeSubscription>;

  TreeSubscriptions() = default;
  TreeSubscriptions(const TreeSubscriptions&) = delete;
  TreeSubscriptions& operator=(const TreeSubscriptions&) = delete;

  // Appends a subscription and returns its id (1, 2, ...; never reused).
  std::uint32_t subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                          QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved);
  // Removes the first subscription with that id; false when there is none.
  // Returns after the last running call of that subscription has returned.
  bool unsubscribe(std::uint32_t id);
  // Drops every subscription (library unload). Does not wait for running calls.
  void clear() noexcept;

  // Calls each subscription's callback for the event, in registration order.
  void notifyCreated(std::string_view fullyQualifiedName) const;
  void notifyRemoved(std::string_view fullyQualifiedName) const noexcept;

 private:
  struct Snapshot {
    List subscriptions;
    std::size_t walkers = 0;  // guarded by mutex_
  };
  class Walk;

  std::shared_ptr<Snapshot> current() const;
  bool walkedSnapshotHolds(std::uint32_t id) const;  // mutex_ held
  void notify(QX_LOG_LoggerTreeCallback TreeSubscription::*event, std::string_view name, bool nested) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable walkEnded_;
  std::shared_ptr<Snapshot> current_;            // null: no subscriptions
  mutable std::vector<const Snapshot*> walked_;  // snapshots with walkers; mutex_
  std::uint32_t nextSubscriptionId_ = 1;         // libraryMutex
};

// The one subscription list of the process. It is never destroyed: a node can
// die after the library state (the root, or a node a late thread still holds
// at exit), and its removal notification must then find an empty list rather
// than a destroyed one. LibraryState's destructor clears it, which frees all
// it holds.
TreeSubscriptions& treeSubscriptions();

}  // namespace QuorvixLog
