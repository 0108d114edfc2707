// The threads' lanes into the log files: a thread has a lane number of its
// own (threads share one only beyond laneCount at once), and with it finds
// its lane in every file (FileLane.h) and its lane's lock here, without a
// lookup and without touching a cache line that another lane's threads
// write.
//
// A lane's lock is held for a whole record on its way into the lanes of its
// logger's files (outputs/file/FileOnlyDelivery.h): while the record reads
// its logger's list of files, is stamped, is formatted and is copied. So a
// file's merge that takes a lane's bytes under the lock gets whole records,
// and whoever replaces a logger's list of files knows, once it has held
// every lane's lock, that no thread still reads the old list.
//
// Lock order: a file's merge lock, then the lanes' locks (one at a time, or
// all in number order), then the file's other locks (LogFile.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "common/BriefMutex.h"

namespace QuorvixLog::Files {

inline constexpr std::size_t laneCount = 16;

// A line's key in the lanes: its record's time in nanoseconds since 1970,
// raised where need be (laneKeyFor).
using LaneKey = std::int64_t;
inline constexpr LaneKey lastLaneKey = std::numeric_limits<LaneKey>::max();

inline LaneKey laneKeyAt(std::chrono::system_clock::time_point time) noexcept {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// After a merge reads the time and before it looks at any lane: the time
// is read first (a processor may read its clock late, after loads that
// follow, unless told), and the lanes after it.
inline void readClockFirst() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_lfence();
#endif
  // A full barrier as a read-modify-write of the thread's own, which the
  // thread sanitizer understands (it takes no fences).
  thread_local std::atomic<unsigned> orderPoint{0};
  orderPoint.fetch_add(1, std::memory_order_seq_cst);
}

// With the lane's lock held: the key of a record stamped at stamp, never
// below the lane's last key (a clock set back) nor below the bound of a
// merge that has passed the lane (a record that had to wait for room). One
// key for all the files of the record, so that they order it alike.
LaneKey laneKeyFor(std::size_t lane, LaneKey stamp) noexcept;
// A merge's, with the lane's lock held: the last key given (the highest),
// and a floor for the keys of the lines the lane takes from now on.
LaneKey laneLastKey(std::size_t lane) noexcept;
void raiseLaneFloor(std::size_t lane, LaneKey floor) noexcept;

// The calling thread's lane number, given on its first call.
std::size_t laneOfThisThread() noexcept;
BriefMutex& laneMutex(std::size_t lane) noexcept;

// A thread that logs holds its lane's lock for nearly all of each record and
// takes it again at once: a merge that only waited for it would lose the
// race to it again and again, and sleep. So a merge says that it waits, and
// a record lets it have the lane first.
void lockLaneForRecord(std::size_t lane) noexcept;
void lockLaneForMerge(std::size_t lane) noexcept;

// Returns once every lane's lock was free once after the call began: no
// thread still uses what it read under it before. Never call it holding one.
void passEveryLane() noexcept;

// Around fork, after the files' merge locks (OpenFiles.h): all lanes'
// locks, in number order.
void holdLanesForFork() noexcept;
void releaseLanesAfterFork(bool inChild) noexcept;

}  // namespace QuorvixLog::Files
