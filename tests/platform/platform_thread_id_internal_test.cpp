#include "platform/Ids.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using QuorvixLog::Platform::currentThreadId;

TEST(CurrentThreadId, IsStableWithinAThreadAndDistinctAcrossLiveThreads) {
  constexpr int kThreads = 8;
  std::mutex mutex;
  std::condition_variable allRead;
  int read = 0;
  std::vector<std::uint64_t> first(kThreads), second(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      first[i] = currentThreadId();
      // All threads stay alive until every id is read, so that no id can be
      // handed on to a later thread.
      std::unique_lock<std::mutex> lock(mutex);
      if (++read == kThreads) allRead.notify_all();
      allRead.wait(lock, [&] { return read == kThreads; });
      second[i] = currentThreadId();
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<std::uint64_t> distinct(first.begin(), first.end());
  distinct.insert(currentThreadId());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads + 1));
  EXPECT_EQ(first, second);
  EXPECT_EQ(distinct.count(0), 0u);
}

}  // namespace
