/*
 * Holds one lane's records between the threads that append them and the merge that reads them.
 * append packs records into the filling buffer, take swaps the buffers when a record is due,
 * records reads the carry and then the taken bytes, and keep saves the unread remainder. keep must
 * come before the next take, which would overwrite taken_ and give the buffer still being read
 * back to the appending threads.
 */
#include "files/FileLane.h"

#include <cstring>

#include "files/PrefetchForWriting.h"

namespace QuorvixLog::Files {

void LaneRecords::addRange(const char* begin, std::size_t size) noexcept {
  // Skipping empty ranges means key() finds a record whenever empty() is false. There is no bounds
  // check: at most maxRanges non-empty ranges fit.
  if (size == 0) return;
  at_[count_] = begin;
  end_[count_] = begin + size;
  ++count_;
}

LaneKey LaneRecords::key() const noexcept {
  LaneKey key = 0;
  // Records are packed without padding, so a key may lie unaligned and is copied out.
  std::memcpy(&key, at_[range_], sizeof key);
  return key;
}

std::string_view LaneRecords::lines() const noexcept {
  std::uint32_t size = 0;
  std::memcpy(&size, at_[range_] + sizeof(LaneKey), sizeof size);
  return std::string_view(at_[range_] + headerSize, size);
}

// The bytes were written on another processor: asked for well ahead, they
// are here when the merge copies them.
void LaneRecords::next() noexcept {
  at_[range_] += headerSize + lines().size();
  for (const char* ahead = at_[range_] + 1024; ahead < at_[range_] + 1024 + 256 && ahead < end_[range_]; ahead += 64)
    __builtin_prefetch(ahead, 0);
  // The finished range's position stays at its end, which keep relies on to drop all of it.
  if (at_[range_] == end_[range_]) ++range_;
}

const char* LaneRecords::position(std::size_t index) const noexcept { return at_[index]; }

FileLane::FileLane() : buffers_(new char[2 * capacity]) {
  // filling_ is declared before buffers_, so it is set here, once the allocation exists.
  filling_.store(buffers_.get(), std::memory_order_relaxed);
}

char* FileLane::otherBuffer() const noexcept {
  char* filling = filling_.load(std::memory_order_relaxed);
  return filling == buffers_.get() ? buffers_.get() + capacity : buffers_.get();
}

bool FileLane::append(LaneKey key, std::string_view lines, bool& wantsMerge) noexcept {
  const std::size_t used = used_.load(std::memory_order_relaxed);
  const std::size_t size = LaneRecords::headerSize + lines.size();
  if (size > capacity - used) return false;
  const auto lineSize = static_cast<std::uint32_t>(lines.size());
  char* at = filling_.load(std::memory_order_relaxed) + used;
  std::memcpy(at, &key, sizeof key);
  std::memcpy(at + sizeof key, &lineSize, sizeof lineSize);
  std::memcpy(at + LaneRecords::headerSize, lines.data(), lines.size());
  prefetchForWriting(at + size, filling_.load(std::memory_order_relaxed) + capacity);
  used_.store(used + size, std::memory_order_release);
  // True only for the record that crosses 32768 bytes, say from 32700 to 32800; later ones stay
  // quiet until take resets used_. The flag is never set to false here, so the caller must
  // initialise it.
  if (used < capacity / 4 && used + size >= capacity / 4) wantsMerge = true;
  return true;
}

void FileLane::take(LaneKey bound) noexcept {
  const std::size_t used = used_.load(std::memory_order_relaxed);
  if (used == 0) return;
  char* filling = filling_.load(std::memory_order_relaxed);
  LaneKey first = 0;
  std::memcpy(&first, filling, sizeof first);
  // Keys never decrease within a lane, so if the first is not below bound, none is.
  if (first >= bound) return;
  taken_ = filling;
  takenSize_ = used;
  filling_.store(otherBuffer(), std::memory_order_relaxed);
  used_.store(0, std::memory_order_relaxed);
}

LaneRecords FileLane::records() const noexcept {
  LaneRecords records;
  records.addRange(carry_.data(), carry_.size());
  records.addRange(taken_, takenSize_);
  return records;
}

// The carry holds records taken earlier than those still in the taken
// buffer: what is left of both stays in that order.
void FileLane::keep(const LaneRecords& records) {
  std::size_t range = 0;
  // Range numbers shift with an empty carry: the taken bytes are then range 0, otherwise range 1.
  // The erase leaves the taken buffer alone, so its position stays valid for the append below.
  if (!carry_.empty()) carry_.erase(0, static_cast<std::size_t>(records.position(range++) - carry_.data()));
  if (takenSize_ != 0) {
    const char* rest = records.position(range);
    carry_.append(rest, static_cast<std::size_t>(taken_ + takenSize_ - rest));
  }
  taken_ = nullptr;
  takenSize_ = 0;
}

LaneRecords FileLane::everything(bool mergeLocked) const noexcept {
  LaneRecords records;
  if (mergeLocked) records.addRange(carry_.data(), carry_.size());
  records.addRange(filling_.load(std::memory_order_relaxed), used_.load(std::memory_order_acquire));
  return records;
}

void FileLane::clear() noexcept {
  carry_.clear();
  taken_ = nullptr;
  takenSize_ = 0;
  used_.store(0, std::memory_order_relaxed);
}

}  // namespace QuorvixLog::Files
