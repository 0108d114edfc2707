// One lane of a log file: the lines of the threads of one lane number
// (ThreadLanes.h), each with its key, appended under that lane's lock, which
// no other lane's threads take. The file's merge (LogFile.h) takes a lane's
// bytes by swapping its two buffers under that lock, and keeps what is not
// yet due in a carry of its own, in the lane's order.
//
// A key (ThreadLanes.h) is read under the lane's lock, so that it lies within
// the call that logged it and after every line the lane took before; a
// lane's keys never decrease.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/ThreadLanes.h"

namespace QuorvixLog::Files {

// Records in byte ranges, read in order: each is its key, its size and its
// lines. Reads only; positions tell the merge how far it came.
class LaneRecords {
 public:
  static constexpr std::size_t headerSize = sizeof(LaneKey) + sizeof(std::uint32_t);
  // The carry and one buffer.
  static constexpr std::size_t maxRanges = 2;

  void addRange(const char* begin, std::size_t size) noexcept;
  bool empty() const noexcept { return range_ == count_; }
  LaneKey key() const noexcept;
  std::string_view lines() const noexcept;
  void next() noexcept;
  // Where reading stands in range index (its end once passed).
  const char* position(std::size_t index) const noexcept;

 private:
  const char* at_[maxRanges] = {};
  const char* end_[maxRanges] = {};
  std::size_t count_ = 0;
  std::size_t range_ = 0;
};

class FileLane {
 public:
  // Bytes of records one buffer of a lane holds; a lane has two.
  static constexpr std::size_t capacity = 128 * 1024;

  FileLane();

  // With the lane's lock held. False when the record does not fit (its
  // caller has the file merged and tries again). wantsMerge tells that this
  // record filled the buffer past a quarter: the flusher is to be told
  // (Flusher.h).
  bool append(LaneKey key, std::string_view lines, bool& wantsMerge) noexcept;
  bool hasRoomFor(std::size_t lineSize) const noexcept {
    return LaneRecords::headerSize + lineSize <= capacity - used_.load(std::memory_order_relaxed);
  }

  // The merge's, with the file's merge lock held. take (with the lane's
  // lock held too) hands over the filled bytes when they hold a record
  // below bound; records() then reads the carry and what was taken, and
  // keep(records) puts what was not merged into the carry.
  void take(LaneKey bound) noexcept;
  // Nothing taken, nothing to take: read after the lane's lock was seen free.
  bool holdsNothing() const noexcept { return carry_.empty() && used_.load(std::memory_order_acquire) == 0; }
  LaneRecords records() const noexcept;
  void keep(const LaneRecords& records);

  // At a crash or the end of the process, with the merge lock held when
  // mergeLocked: everything the lane holds (the carry only when
  // mergeLocked), whole records only, changing nothing.
  LaneRecords everything(bool mergeLocked) const noexcept;
  // After the records were written out there, or in a forked child.
  void clear() noexcept;

 private:
  char* otherBuffer() const noexcept;

  std::atomic<char*> filling_;
  // Published after each record, so that a reader without the lock finds
  // whole records only.
  std::atomic<std::size_t> used_{0};

  // The merge's own, apart from what the lane's threads write.
  alignas(64) std::unique_ptr<char[]> buffers_;
  const char* taken_ = nullptr;
  std::size_t takenSize_ = 0;
  std::string carry_;
};

}  // namespace QuorvixLog::Files
