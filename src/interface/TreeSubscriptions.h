// The registered tree change subscriptions and the notifications sent to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "QuorvixLog.h"

namespace QuorvixLog {

struct TreeSubscription {
  std::uint32_t id;
  void* userData;
  QX_LOG_LoggerTreeCallback onLoggerCreated;
  QX_LOG_LoggerTreeCallback onLoggerRemoved;
  void* reserved;
};

// Changed only with libraryMutex held. Removal notifications may also run on
// a thread without libraryMutex (a setting push that held the last reference
// to a node), so readers never walk the list that writers change: every change
// publishes a new immutable list, and a notification walks the list it loaded.
class TreeSubscriptions {
 public:
  using List = std::vector<TreeSubscription>;

  // Appends a subscription and returns its id (1, 2, ...; never reused).
  std::uint32_t subscribe(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                          QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved);
  // Removes the first subscription with that id; false when there is none.
  bool unsubscribe(std::uint32_t id);
  void clear() noexcept;

  // Calls each subscription's callback for the event, in registration order,
  // with inTreeChangeCallback set.
  void notifyCreated(std::string_view fullyQualifiedName) const;
  void notifyRemoved(std::string_view fullyQualifiedName) const noexcept;

  std::shared_ptr<const List> snapshot() const noexcept;

 private:
  std::shared_ptr<List> copyOfList() const;
  void publish(std::shared_ptr<const List> list) noexcept;

  std::shared_ptr<const List> list_ = std::make_shared<const List>();
  std::uint32_t nextSubscriptionId_ = 1;
};

}  // namespace QuorvixLog
