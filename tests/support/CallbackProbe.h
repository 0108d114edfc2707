// A client callback for tests: records every entry it receives and counts how
// often its user data was released. Pass &probe as userData, with
// CallbackProbe::deliver and CallbackProbe::release.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qxtest {

struct ReceivedEntry {
  std::string loggerName;
  int level;
  long long time;
  unsigned long long threadId;
  std::string message;
  std::string formattedMessage;
};

class CallbackProbe {
 public:
  static void deliver(void* userData, const char* loggerName, int level, long long time,
                      unsigned long long threadId, const char* message, const char* formattedMessage) {
    auto& probe = *static_cast<CallbackProbe*>(userData);
    std::lock_guard<std::mutex> lock(probe.mutex_);
    probe.entries_.push_back({loggerName, level, time, threadId, message, formattedMessage});
  }

  static void release(void* userData) { ++static_cast<CallbackProbe*>(userData)->freed_; }

  std::vector<ReceivedEntry> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

  // The message texts, in order of delivery.
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& entry : entries()) texts.push_back(entry.message);
    return texts;
  }

  int freed() const { return freed_.load(); }

 private:
  mutable std::mutex mutex_;
  std::vector<ReceivedEntry> entries_;
  std::atomic<int> freed_{0};
};

}  // namespace qxtest
