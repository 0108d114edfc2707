#include "callback/ClientCallback.h"

#include <stdexcept>

#include "callback/DeferredReleases.h"
#include "outputs/callback/CallbackSink.h"

namespace QuorvixLog {
namespace {

// The client's user data with its free function. Held only by shared_ptr and
// never copied, so the free function runs once, with the last holder.
struct UserData {
  void* data;
  QX_LOG_FreeUserDataFunction freeData;

  UserData(void* userData, QX_LOG_FreeUserDataFunction freeUserData) noexcept
      : data(userData), freeData(freeUserData) {}
  ~UserData() { releaseUserData(freeData, data); }
  UserData(const UserData&) = delete;
  UserData& operator=(const UserData&) = delete;
};

// The innermost record a client function is being called with on this
// thread (a callback may log to another logger with its own callback).
thread_local const LogEntry* entryInClientCallback = nullptr;

class EntryInClientCallback {
 public:
  explicit EntryInClientCallback(const LogEntry& entry) noexcept : outer_(entryInClientCallback) {
    entryInClientCallback = &entry;
  }
  ~EntryInClientCallback() { entryInClientCallback = outer_; }
  EntryInClientCallback(const EntryInClientCallback&) = delete;
  EntryInClientCallback& operator=(const EntryInClientCallback&) = delete;

 private:
  const LogEntry* outer_;
};

// Copies share the UserData; callback sinks and message callbacks use this
// same adapter.
class ClientCallbackAdapter {
 public:
  ClientCallbackAdapter(QX_LOG_MessageCallback function, std::shared_ptr<UserData> userData) noexcept
      : function_(function), userData_(std::move(userData)) {}

  void operator()(const LogEntry& entry) const {
    const EntryInClientCallback delivering(entry);
    function_(userData_->data, entry.loggerName.c_str(), entry.level, entry.time, entry.threadId, entry.message.c_str(),
              entry.formattedMessage.c_str());
  }

 private:
  QX_LOG_MessageCallback function_;
  std::shared_ptr<UserData> userData_;
};

std::shared_ptr<UserData> holdUserData(void* userData, QX_LOG_FreeUserDataFunction freeUserData) {
  try {
    return std::make_shared<UserData>(userData, freeUserData);
  } catch (...) {
    // Ownership passed to us with the call: a client cannot tell how far a
    // failed creation got, so the data is released on every failure.
    releaseUserData(freeUserData, userData);
    throw;
  }
}

}  // namespace

const LogEntry* recordInClientCallback() noexcept { return entryInClientCallback; }

std::function<void(const LogEntry&)> makeClientCallback(QX_LOG_MessageCallback callback, void* userData,
                                                        QX_LOG_FreeUserDataFunction freeUserData) {
  if (callback == nullptr) throw std::invalid_argument("A client callback must not be null");
  // Should the std::function fail to allocate, unwinding destroys the adapter
  // and with it the only holder, which releases the data.
  return ClientCallbackAdapter(callback, holdUserData(userData, freeUserData));
}

std::shared_ptr<CallbackSink> makeClientCallbackSink(QX_LOG_MessageCallback callback, void* userData,
                                                     QX_LOG_FreeUserDataFunction freeUserData) {
  return std::make_shared<CallbackSink>(makeClientCallback(callback, userData, freeUserData));
}

}  // namespace QuorvixLog
