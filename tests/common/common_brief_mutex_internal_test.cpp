// The brief mutex excludes, and a thread that went to sleep on it is woken:
// holders that keep it long (as a client's callback may) push the waiters
// past watching into the shared table of sleepers, where several mutexes
// share a slot.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "common/BriefMutex.h"

using QuorvixLog::BriefMutex;

namespace {

struct Guarded {
  BriefMutex mutex;
  long count = 0;  // changed only under mutex, never atomically
};

// Each thread takes rounds mutexes, one after the other; threads t and
// t + groups take the same ones, stepping on to the next every step rounds,
// and the groups start far apart. Every holdEvery-th hold keeps the mutex
// for holdFor.
struct Pattern {
  int threads;
  int groups;
  int rounds;
  int step;
  int holdEvery;  // 0: never
  std::chrono::microseconds holdFor;
};

void hammer(std::vector<Guarded>& guarded, const Pattern& p) {
  std::vector<std::thread> workers;
  for (int t = 0; t < p.threads; ++t)
    workers.emplace_back([&, t] {
      const std::size_t start = guarded.size() / static_cast<std::size_t>(p.groups) * static_cast<std::size_t>(t % p.groups);
      for (int i = 0; i < p.rounds; ++i) {
        Guarded& g = guarded[(start + static_cast<std::size_t>(i / p.step)) % guarded.size()];
        const std::lock_guard<BriefMutex> lock(g.mutex);
        const long seen = g.count;
        if (p.holdEvery != 0 && i % p.holdEvery == 0) std::this_thread::sleep_for(p.holdFor);
        g.count = seen + 1;
      }
    });
  for (std::thread& worker : workers) worker.join();
}

long total(const std::vector<Guarded>& guarded) {
  long sum = 0;
  for (const Guarded& g : guarded) sum += g.count;
  return sum;
}

TEST(BriefMutex, ExcludesUnderContention) {
  std::vector<Guarded> guarded(2);
  hammer(guarded, {8, 1, 100000, 1000, 0, {}});
  EXPECT_EQ(total(guarded), 8L * 100000);
}

// Holds of a millisecond, each longer than a waiter watches: the waiters
// sleep, four mutexes at a time over 320 of them, so that sleepers of
// different mutexes meet in the table's slots. A lost wake-up would hang the
// test.
TEST(BriefMutex, SleepersOnMutexesSharingASlotAreWoken) {
  std::vector<Guarded> guarded(400);
  hammer(guarded, {8, 4, 2000, 25, 10, std::chrono::milliseconds(1)});
  EXPECT_EQ(total(guarded), 8L * 2000);
}

TEST(BriefMutex, TryLockFailsWhileHeld) {
  BriefMutex mutex;
  ASSERT_TRUE(mutex.try_lock());
  bool other = true;
  std::thread([&] { other = mutex.try_lock(); }).join();
  EXPECT_FALSE(other);
  mutex.unlock();
  std::thread([&] {
    other = mutex.try_lock();
    if (other) mutex.unlock();
  }).join();
  EXPECT_TRUE(other);
}

}  // namespace
