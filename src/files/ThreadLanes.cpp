#include "files/ThreadLanes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace QuorvixLog::Files {
namespace {

// Each lock in a cache line of its own; static storage, constant-initialised:
// there from the library's load until the process ends, for threads that
// log at any moment in between.
struct LaneLock {
  alignas(64) BriefMutex mutex;
  std::atomic<bool> mergeWaits{false};
  LaneKey lastKey = std::numeric_limits<LaneKey>::min();
  LaneKey floor = std::numeric_limits<LaneKey>::min();
};
LaneLock laneLocks[laneCount];
std::atomic<std::size_t> lanesGiven{0};

}  // namespace

// A plain thread-local number: nothing to do at thread exit, so nothing that
// could outlive the library's unloading.
std::size_t laneOfThisThread() noexcept {
  thread_local const std::size_t lane = lanesGiven.fetch_add(1, std::memory_order_relaxed) % laneCount;
  return lane;
}

BriefMutex& laneMutex(std::size_t lane) noexcept { return laneLocks[lane].mutex; }

void lockLaneForRecord(std::size_t lane) noexcept {
  LaneLock& lock = laneLocks[lane];
  while (lock.mergeWaits.load(std::memory_order_relaxed)) BriefMutex::pause();
  lock.mutex.lock();
}

// The record in hand is a few hundred nanoseconds; after that the lock is
// the merge's.
void lockLaneForMerge(std::size_t lane) noexcept {
  LaneLock& lock = laneLocks[lane];
  lock.mergeWaits.store(true, std::memory_order_relaxed);
  bool locked = false;
  for (int round = 0; round < 4096 && !(locked = lock.mutex.try_lock()); ++round) BriefMutex::pause();
  if (!locked) lock.mutex.lock();
  lock.mergeWaits.store(false, std::memory_order_relaxed);
}

LaneKey laneKeyFor(std::size_t lane, LaneKey stamp) noexcept {
  LaneLock& lock = laneLocks[lane];
  lock.lastKey = std::max({stamp, lock.lastKey, lock.floor});
  return lock.lastKey;
}

LaneKey laneLastKey(std::size_t lane) noexcept { return laneLocks[lane].lastKey; }

void raiseLaneFloor(std::size_t lane, LaneKey floor) noexcept {
  LaneLock& lock = laneLocks[lane];
  lock.floor = std::max(lock.floor, floor);
}

void passEveryLane() noexcept {
  for (LaneLock& lane : laneLocks) std::lock_guard<BriefMutex> pass(lane.mutex);
}

void holdLanesForFork() noexcept {
  for (LaneLock& lane : laneLocks) lane.mutex.lock();
}

void releaseLanesAfterFork(bool inChild) noexcept {
  for (LaneLock& lane : laneLocks) {
    if (inChild) lane.mutex.forgetSleepersInChild();
    lane.mutex.unlock();
  }
}

}  // namespace QuorvixLog::Files
