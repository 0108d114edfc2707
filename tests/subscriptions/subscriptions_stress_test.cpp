// Removal notifications racing with setting pushes and with subscribe and
// unsubscribe on other threads. Meant to be run under ThreadSanitizer too.
#include <QuorvixLog.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int freerThreads = 3;
constexpr int loggersPerFreer = 300;
constexpr int pusherThreads = 2;
constexpr int subscriberThreads = 2;

// The permanent subscription: every creation and removal, by name. Each
// removal also pushes a setting through an unrelated subtree and logs there,
// as callbacks may (the removal may come from a push holding /base's locks).
struct TreeCounts {
  std::mutex mutex;
  std::map<std::string, int> created;
  std::map<std::string, int> removed;
  std::set<std::thread::id> removingThreads;
  QX_LOG_Logger* elsewhere = nullptr;
  std::atomic<int> elsewhereFailures{0};
};

void countCreated(void* userData, const char* name, size_t length) {
  auto* counts = static_cast<TreeCounts*>(userData);
  std::lock_guard<std::mutex> lock(counts->mutex);
  ++counts->created[std::string(name, length)];
}

void countRemoved(void* userData, const char* name, size_t length) {
  auto* counts = static_cast<TreeCounts*>(userData);
  {
    std::lock_guard<std::mutex> lock(counts->mutex);
    ++counts->removed[std::string(name, length)];
    counts->removingThreads.insert(std::this_thread::get_id());
  }
  // Outside the test's lock: the library may call back with its own locks held.
  if (QX_LOG_Logger_SetLogLevel(counts->elsewhere, length % 2 ? 2 : 3, true) != 0) ++counts->elsewhereFailures;
  if (QX_LOG_Logger_Log(counts->elsewhere, 6, name, length) != 0) ++counts->elsewhereFailures;
}

// A short-lived subscription: once its unsubscribe has returned, none of its
// callbacks may run again.
struct ShortSubscription {
  std::atomic<bool> retired{false};
  std::atomic<int> lateCalls{0};
  std::atomic<int> calls{0};
};

void checkNotRetired(void* userData, const char*, size_t) {
  auto* subscription = static_cast<ShortSubscription*>(userData);
  subscription->calls.fetch_add(1);
  if (subscription->retired.load()) subscription->lateCalls.fetch_add(1);
}

std::string leafName(int freer, int index) {
  return "base/t" + std::to_string(freer) + "_" + std::to_string(index) + "/leaf";
}

TEST(SubscriptionsStress, EveryLoggerIsReportedRemovedExactlyOnce) {
  ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, "log-auto-config-file false", 26), QX_LOG_RESULT_OK);
  TreeCounts counts;
  QX_LOG_Logger* elsewhereChild = nullptr;
  ASSERT_EQ(QX_LOG_Logger_GetOrCreate("elsewhere/child", 15, &elsewhereChild), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_GetOrCreate("elsewhere", 9, &counts.elsewhere), QX_LOG_RESULT_OK);
  uint32_t permanent = 0;
  ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&counts, countCreated, countRemoved, nullptr, false, &permanent), 0);
  QX_LOG_Logger* base = nullptr;
  ASSERT_EQ(QX_LOG_Logger_GetOrCreate("base", 4, &base), QX_LOG_RESULT_OK);

  std::atomic<int> freersRunning{freerThreads};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  std::vector<std::thread::id> freerIds(freerThreads);

  for (int t = 0; t < freerThreads; ++t) {
    threads.emplace_back([&, t] {
      freerIds[t] = std::this_thread::get_id();
      for (int i = 0; i < loggersPerFreer; ++i) {
        const std::string name = leafName(t, i);
        QX_LOG_Logger* leaf = nullptr;
        if (QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &leaf) != 0) ++failures;
        if (QX_LOG_Logger_Free(leaf) != 0) ++failures;
      }
      --freersRunning;
    });
  }
  // Recursive pushes through the ancestor of every new logger: each walks the
  // living subtree with temporary references, and may hold the last one of a
  // logger whose handle was just freed.
  for (int t = 0; t < pusherThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; freersRunning.load() > 0; ++round) {
        if (QX_LOG_Logger_SetLogLevel(base, (round + t) % 2 ? 2 : 3, true) != 0) ++failures;
        if (QX_LOG_Logger_SetConsoleOutputEnabled(base, false, true) != 0) ++failures;
      }
    });
  }
  std::deque<ShortSubscription> shortSubscriptions[subscriberThreads];
  for (int t = 0; t < subscriberThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; freersRunning.load() > 0; ++round) {
        ShortSubscription& subscription = shortSubscriptions[t].emplace_back();
        uint32_t id = 0;
        if (QX_LOG_SubscribeToLoggerTreeChanges(&subscription, checkNotRetired, checkNotRetired, nullptr,
                                                round % 4 == 0, &id) != 0)
          ++failures;
        std::this_thread::yield();
        if (QX_LOG_UnsubscribeFromLoggerTreeChanges(id) != 0) ++failures;
        subscription.retired.store(true);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(QX_LOG_Logger_Free(base), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(permanent), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(counts.elsewhere), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(elsewhereChild), QX_LOG_RESULT_OK);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(counts.elsewhereFailures.load(), 0);

  std::map<std::string, int> expected{{"/base", 1}};
  for (int t = 0; t < freerThreads; ++t) {
    for (int i = 0; i < loggersPerFreer; ++i) {
      const std::string leaf = "/" + leafName(t, i);
      expected[leaf] = 1;
      expected[leaf.substr(0, leaf.rfind('/'))] = 1;
    }
  }
  std::lock_guard<std::mutex> lock(counts.mutex);
  EXPECT_EQ(counts.created, expected);
  EXPECT_EQ(counts.removed, expected);

  int lateCalls = 0;
  int shortCalls = 0;
  for (auto& perThread : shortSubscriptions) {
    for (ShortSubscription& subscription : perThread) {
      lateCalls += subscription.lateCalls.load();
      shortCalls += subscription.calls.load();
    }
  }
  EXPECT_EQ(lateCalls, 0);

  // How many removals were delivered by a pusher (without the library lock)
  // depends on timing; shown for the record.
  int otherThreads = 0;
  for (const std::thread::id& id : counts.removingThreads)
    if (id != std::this_thread::get_id() && std::find(freerIds.begin(), freerIds.end(), id) == freerIds.end())
      ++otherThreads;
  RecordProperty("removingThreadsBesidesFreers", otherThreads);
  RecordProperty("shortSubscriptionCalls", shortCalls);
  std::printf("removals delivered by %d thread(s) other than the freers; %d calls to short subscriptions\n",
              otherThreads, shortCalls);
}

}  // namespace
