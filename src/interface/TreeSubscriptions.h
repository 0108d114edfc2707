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
// - A notification takes the current snapshot under mutex_, counts itself in
//   as one of its walkers, and calls the callbacks with mutex_ released.
// - unsubscribe waits, after the swap, until the old snapshot has no walkers,
//   so that once it returns no callback of the removed subscription runs any
//   more and the client may release its userData.
//
// mutex_ is taken last and is never held while client code runs or while any
// other lock is taken. The wait cannot deadlock: the unsubscribing thread holds
// only libraryMutex, and a walker without libraryMutex never needs it (its
// callback is refused every guarded export, and nothing else takes it).
class TreeSubscriptions {
 public:
  using List = std::vector<TreeSubscription>;

  TreeSubscriptions();

  // Appends a subscription and returns its id (1, 2, ...; never reused).
  std::uint32_t subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                          QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved);
  // Removes the first subscription with that id; false when there is none.
  // Returns after the last running call of that subscription has returned.
  bool unsubscribe(std::uint32_t id);
  // Drops every subscription (library unload).
  void clear() noexcept;

  // Calls each subscription's callback for the event, in registration order.
  void notifyCreated(std::string_view fullyQualifiedName) const;
  void notifyRemoved(std::string_view fullyQualifiedName) const noexcept;

 private:
  struct Snapshot {
    List subscriptions;
    std::size_t walkers = 0;  // notifications walking this list; guarded by mutex_
  };
  class Walk;

  std::shared_ptr<Snapshot> current() const;
  std::shared_ptr<Snapshot> replaceCurrent(std::shared_ptr<Snapshot> next);
  void notify(QX_LOG_LoggerTreeCallback TreeSubscription::*event, std::string_view name) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable walkEnded_;
  std::shared_ptr<Snapshot> current_;
  std::uint32_t nextSubscriptionId_ = 1;  // libraryMutex
};

}  // namespace QuorvixLog
