#include "files/LogFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include <spdlog/common.h>

#include "common/Exceptions.h"
#include "files/Flusher.h"
#include "files/LaneMerge.h"
#include "files/LockBeforeDeadline.h"
#include "files/PrefetchForWriting.h"
#include "files/OpenFiles.h"
#include "files/RotationNames.h"
#include "platform/Files.h"

namespace QuorvixLog::Files {
namespace {

std::string withErrno(const std::string& text, int error) { return spdlog::spdlog_ex(text, error).what(); }

std::string withCode(const std::string& text, const std::error_code& code) { return text + ": " + code.message(); }

}  // namespace

LogFile::LogFile(std::string displayName, std::filesystem::path path, std::optional<Rotation> rotation,
                 HeaderSource header)
    : displayName_(std::move(displayName)),
      path_(std::move(path)),
      rotation_(rotation),
      header_(header),
      headerUsers_(header != nullptr ? 1 : 0) {
  current_.reserve(bufferCapacity);
  // An empty buffer from the start, to swap in at the first write-out: a
  // forked child then finds one and allocates nothing there (a child must
  // not, when the parent's allocator may have been busy at the fork, as a
  // sanitizer's may).
  spares_.push_back(spareBuffer());
  if (rotation_) rotateAbove_ = rotation_->maxSize;
  openAtFirst();
  const bool heldContent = size_ > 0;
  if (handle_.isOpen()) writeHeader();
  if (handle_.isOpen() && rotation_ && rotation_->rotateOnOpen && heldContent) rotate();
  // A failed rotation on open waits for the first record, which it costs nothing.
  if (reported_) throwReported();
  registerOpenFile(*this);
}

LogFile::~LogFile() {
  unregisterOpenFile(*this);
  mergeLanes(lastLaneKey);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    writeQueued(true, "Failed flush to file ");
  }
  for (auto& lane : lanes_) delete lane.load(std::memory_order_relaxed);
}

void LogFile::append(std::string_view lines, bool urgent) {
  if (urgent)
    commit(appendForCommit(lines));
  else
    static_cast<void>(appendForCommit(lines));
}

// The common way takes only the buffers' lock; a caller that finds the file
// failing, a report waiting, a rotation due or every buffer full goes the
// writer's way, under the file's lock.
LogFile::Ticket LogFile::appendForCommit(std::string_view lines) {
  Ticket ticket = 0;
  bool placed = false;
  bool handedOff = false;
  if (placesWithoutWriter(lines.size())) {
    std::lock_guard<BriefMutex> lock(bufferMutex_);
    placed = placeLocked(lines, true, ticket, handedOff);
  }
  if (!placed) ticket = appendAsWriter(lines);
  if (handedOff) wakeFlusher();
  ensureFlusherRunning();
  return ticket;
}

// Behind every lane's line of a key up to this one: the merge takes them
// first. A line that takes another way than the lanes' is placed only after
// all earlier ones are.
LogFile::Ticket LogFile::appendForCommit(std::string_view lines, LaneKey key) {
  if (!hasLanes_.load(std::memory_order_seq_cst)) return appendForCommit(lines);
  std::lock_guard<BriefMutex> merge(mergeMutex_);
  mergeLanesLocked(key == lastLaneKey ? key : key + 1);
  return appendForCommit(lines);
}

void LogFile::throwWaitingReport() {
  if (!hasReport_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  throwReported();
}

bool LogFile::placesWithoutWriter(std::size_t size) const noexcept {
  return !hasReport_.load(std::memory_order_acquire) && !failing_.load(std::memory_order_relaxed) &&
         size <= bufferCapacity &&
         (!rotation_ || size_.load(std::memory_order_relaxed) + size <= rotateAbove_.load());
}

// The file has lanes before a line is in one, so that a line placed
// another way at the same time, finding none, has a key below that line's.
FileLane& LogFile::lane(std::size_t number) {
  FileLane* lane = lanes_[number].load(std::memory_order_acquire);
  if (lane != nullptr) return *lane;
  auto made = std::make_unique<FileLane>();
  hasLanes_.store(true, std::memory_order_seq_cst);
  if (lanes_[number].compare_exchange_strong(lane, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *lane;
}

void LogFile::mergeLanes(std::optional<LaneKey> bound) noexcept {
  if (!hasLanes_.load(std::memory_order_acquire)) return;
  std::lock_guard<BriefMutex> merge(mergeMutex_);
  try {
    mergeLanesLocked(bound);
  } catch (...) {
    // Lines that could not be placed (no memory) stay in their lanes; the
    // report waits for the next caller, if there is memory for its text.
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      report("Failed writing to file " + displayName_ + ": out of memory while merging");
    } catch (...) {
      hasReport_.store(true, std::memory_order_release);
    }
  }
}

// With mergeMutex_ held: takes each lane's lines and places those whose key
// is below bound (by default now), in key order; the rest wait in the lanes'
// carries. Failures of the writer's way wait for the next caller.
void LogFile::mergeLanesLocked(std::optional<LaneKey> bound) {
  if (!hasLanes_.load(std::memory_order_acquire)) return;
  const LaneKey now = laneKeyAt(std::chrono::system_clock::now());
  // A clock set back: everything taken is due, or lines would wait for it.
  const LaneKey limit = now < highestKey_ ? lastLaneKey : bound.value_or(now);
  // Now is read before any lane is looked at: a line a lane takes after its
  // lock was taken (or seen free) here has a key of now or later.
  readClockFirst();
  LaneRecords records[laneCount];
  FileLane* taken[laneCount];
  std::size_t count = 0;
  for (std::size_t number = 0; number < laneCount; ++number) {
    FileLane* lane = lanes_[number].load(std::memory_order_acquire);
    // A lane not made yet, or free and empty, after now was read has nothing
    // of a key below it: a record makes its lanes before it is stamped, and
    // its next line is stamped later. Its lock is left alone, and its
    // threads with it. Not so after a clock was set back: then every lane
    // is passed, to raise its floor.
    if (lane == nullptr || (limit != lastLaneKey && laneMutex(number).isFree() && lane->holdsNothing())) continue;
    lockLaneForMerge(number);
    lane->take(limit);
    highestKey_ = std::max(highestKey_, laneLastKey(number));
    raiseLaneFloor(number, limit == lastLaneKey ? highestKey_ : limit);
    laneMutex(number).unlock();
    taken[count] = lane;
    records[count++] = lane->records();
  }
  try {
    placeMerged(records, count, limit);
  } catch (...) {
    for (std::size_t i = 0; i < count; ++i) taken[i]->keep(records[i]);
    throw;
  }
  for (std::size_t i = 0; i < count; ++i) taken[i]->keep(records[i]);
}

// Each line as a caller's would be: the buffers' lock for the copy, or the
// writer's way, whose failures wait for the next caller.
void LogFile::placeMerged(LaneRecords* lanes, std::size_t count, LaneKey bound) {
  bool handedOff = false;
  mergeInKeyOrder(lanes, count, bound, [&](std::string_view lines) {
    if (placesWithoutWriter(lines.size())) {
      std::lock_guard<BriefMutex> buffers(bufferMutex_);
      Ticket ticket = 0;
      if (placeLocked(lines, true, ticket, handedOff)) return;
    }
    static_cast<void>(appendAsWriter(lines, false));
  });
  if (handedOff) wakeFlusher();
}

// A thread that finds the file's lock taken watches for a while instead of
// sleeping on it: the holder's write most often carries this thread's lines
// as well (group commit), and a sleep and a wake-up would cost more than the
// write. Whoever holds the lock next writes for all who are waiting.
void LogFile::commit(Ticket ticket) {
  if (!watchCommit(ticket)) return;
  std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
  if (committed_.load(std::memory_order_acquire) < ticket) writeQueued(true, "Failed flush to file ");
  throwReported();
}

// True with mutex_ taken; false once the lines are written out by another.
bool LogFile::watchCommit(Ticket ticket) {
  const auto until = Clock::now() + commitWatch;
  for (unsigned round = 0;; ++round) {
    if (committed_.load(std::memory_order_acquire) >= ticket) return false;
    if (mutex_.try_lock()) return true;
    if (round % 64 == 63 && Clock::now() >= until) break;
    BriefMutex::pause();
  }
  mutex_.lock();
  return true;
}

// With bufferMutex_ held.
void LogFile::advanceCommitted(Ticket end) {
  if (end > committed_.load(std::memory_order_relaxed)) committed_.store(end, std::memory_order_release);
}

// With bufferMutex_ held. A full buffer joins the queue for the flusher
// while fewer than maxBuffers are in use; otherwise nothing is placed.
bool LogFile::placeLocked(std::string_view lines, bool mayHandOff, Ticket& ticket, bool& handedOff) {
  if (current_.size() + lines.size() > bufferCapacity) {
    if (!mayHandOff || buffersInUse_ >= maxBuffers) return false;
    full_.push_back(Buffer{std::move(current_), appended_});
    current_ = spareBuffer();
    ++buffersInUse_;
    handedOff = true;
  }
  current_.append(lines);
  prefetchForWriting(current_.data() + current_.size(), current_.data() + current_.capacity());
  appended_ += lines.size();
  pending_ += lines.size();
  size_.fetch_add(lines.size(), std::memory_order_relaxed);
  ticket = appended_;
  return true;
}

LogFile::Ticket LogFile::appendAsWriter(std::string_view lines, bool reports) {
  std::lock_guard<std::mutex> lock(mutex_);
  rotateIfDue(lines.size());
  if (lines.size() > bufferCapacity) {
    writeQueued(true, "Failed writing to file ");
    size_ += lines.size();
    if (fileReady())
      writeToFile(lines.data(), lines.size(), "Failed writing to file ");  // alone, still in one piece
    else
      drop(lines.size());
    if (reports) throwReported();
    std::lock_guard<BriefMutex> buffers(bufferMutex_);
    return appended_;
  }
  Ticket ticket = 0;
  for (;;) {
    bool handedOff = false;
    {
      std::lock_guard<BriefMutex> buffers(bufferMutex_);
      // A failing file hands nothing off: its callers meet its failures.
      if (placeLocked(lines, !failing_.load(std::memory_order_relaxed), ticket, handedOff)) break;
    }
    // Every buffer full: this caller writes them, so that nothing is lost
    // and memory does not grow.
    writeQueued(true, "Failed writing to file ");
    std::lock_guard<BriefMutex> buffers(bufferMutex_);
    if (current_.size() + lines.size() > bufferCapacity && (failing_ || buffersInUse_ >= maxBuffers))
      dropOldestLocked();
  }
  if (reports) throwReported();
  return ticket;
}

// With bufferMutex_ held, after a write-out that could not write (a file
// that cannot be opened): the oldest lines are given up so that memory stays
// bounded.
void LogFile::dropOldestLocked() {
  Buffer oldest;
  if (!full_.empty()) {
    oldest = std::move(full_.front());
    full_.erase(full_.begin());
    --buffersInUse_;
  } else {
    oldest.bytes.swap(current_);
    oldest.end = appended_;
  }
  pending_ -= oldest.bytes.size();
  advanceCommitted(oldest.end);
  drop(oldest.bytes.size());
  oldest.bytes.clear();
  if (oldest.bytes.capacity() != 0 && current_.capacity() == 0)
    current_.swap(oldest.bytes);
  else if (oldest.bytes.capacity() != 0)
    spares_.push_back(std::move(oldest.bytes));
}

std::string LogFile::spareBuffer() {
  if (spares_.empty()) {
    std::string fresh;
    fresh.reserve(bufferCapacity);
    return fresh;
  }
  std::string spare = std::move(spares_.back());
  spares_.pop_back();
  return spare;
}

// With mutex_ held. Writes the full buffers in the order they filled, then,
// withCurrent, the one being filled; callers meanwhile fill another. Stops
// at a file that is not ready: the lines wait for a later try.
void LogFile::writeQueued(bool withCurrent, const char* failureText) {
  // Only what is queued now: callers that keep filling buffers meanwhile must
  // not keep this thread writing (and holding the file's lock) for ever.
  Ticket target = 0;
  {
    std::lock_guard<BriefMutex> buffers(bufferMutex_);
    target = withCurrent ? appended_ : (full_.empty() ? 0 : full_.back().end);
  }
  while (committed_.load(std::memory_order_relaxed) < target) {
    if (!fileReady()) return;
    Buffer taken;
    bool wasFull = true;
    {
      std::lock_guard<BriefMutex> buffers(bufferMutex_);
      if (!full_.empty()) {
        taken = std::move(full_.front());
        full_.erase(full_.begin());
      } else if (!withCurrent || current_.empty()) {
        return;
      } else {
        wasFull = false;
        taken.bytes = std::move(current_);
        taken.end = appended_;
        current_ = spareBuffer();
        ++buffersInUse_;
      }
    }
    writeToFile(taken.bytes.data(), taken.bytes.size(), wasFull ? "Failed writing to file " : failureText);
    std::lock_guard<BriefMutex> buffers(bufferMutex_);
    pending_ -= taken.bytes.size();
    advanceCommitted(taken.end);
    taken.bytes.clear();
    spares_.push_back(std::move(taken.bytes));
    --buffersInUse_;
  }
}

std::size_t LogFile::buffersInUse() {
  std::lock_guard<BriefMutex> buffers(bufferMutex_);
  return buffersInUse_;
}

void LogFile::flush() {
  mergeLanes(std::nullopt);
  std::lock_guard<std::mutex> lock(mutex_);
  writeQueued(true, "Failed flush to file ");
  throwReported();
}

void LogFile::addHeaderUser(HeaderSource source) {
  mergeLanes(std::nullopt);
  std::lock_guard<std::mutex> lock(mutex_);
  if (headerUsers_++ == 0) header_ = source;
  // The new user sees the file as newly opened: what others buffered first,
  // then the header.
  writeQueued(true, "Failed writing to file ");
  if (handle_.isOpen()) writeHeader();
}

// Lines still in the lanes are placed (and rotate the file) with the header
// they were logged with.
void LogFile::removeHeaderUser() noexcept {
  mergeLanes(std::nullopt);
  std::lock_guard<std::mutex> lock(mutex_);
  if (headerUsers_ > 0 && --headerUsers_ == 0) header_ = nullptr;
}

void LogFile::flushInBackground() noexcept {
  mergeLanes(std::nullopt);
  std::lock_guard<std::mutex> lock(mutex_);
  writeQueued(true, "Failed flush to file ");
}

void LogFile::writeFullBuffersInBackground() noexcept {
  mergeLanes(std::nullopt);
  std::lock_guard<std::mutex> lock(mutex_);
  writeQueued(false, "Failed writing to file ");
}

void LogFile::forEachLane(void (*action)(FileLane&)) noexcept {
  for (auto& slot : lanes_)
    if (FileLane* lane = slot.load(std::memory_order_acquire)) action(*lane);
}

void LogFile::holdMergeForFork() noexcept { mergeMutex_.lock(); }


void LogFile::releaseMergeAfterFork() noexcept { mergeMutex_.unlock(); }

void LogFile::holdForFork() noexcept {
  mutex_.lock();
  bufferMutex_.lock();
}

// The parent writes its buffered lines; the child must not write them again.
void LogFile::releaseAfterFork(bool inChild) noexcept {
  if (inChild) {
    size_ -= pending_;
    pending_ = 0;
    current_.clear();
    for (Buffer& buffer : full_) {
      buffer.bytes.clear();
      spares_.push_back(std::move(buffer.bytes));
    }
    full_.clear();
    buffersInUse_ = 1;
    advanceCommitted(appended_);
    bufferMutex_.forgetSleepersInChild();
    forEachLane([](FileLane& lane) { lane.clear(); });
    mergeMutex_.forgetSleepersInChild();
  }
  bufferMutex_.unlock();
  mutex_.unlock();
}

// As spdlog did: up to five tries 10 ms apart, for a name another program
// holds for a moment (Windows). Only here, before the file is shared; later
// opens are tried again at later write-outs instead of waiting.
void LogFile::openAtFirst() {
  for (int attempt = 1;; ++attempt) {
    openFile(false);
    if (handle_.isOpen() || attempt == 5) return;
    reported_.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void LogFile::writeOutIfFree() noexcept {
  std::unique_lock<BriefMutex> merge(mergeMutex_, std::try_to_lock);
  std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || !handle_.isOpen()) return;
  std::unique_lock<BriefMutex> buffers(bufferMutex_, std::try_to_lock);
  if (!buffers.owns_lock()) return;
  // The buffers are emptied, not moved or freed: the process is ending, and a
  // thread it killed may hold the heap's lock.
  for (Buffer& buffer : full_) {
    writeToFile(buffer.bytes.data(), buffer.bytes.size(), "Failed flush to file ");
    buffer.bytes.clear();
  }
  if (!current_.empty()) writeToFile(current_.data(), current_.size(), "Failed flush to file ");
  current_.clear();
  pending_ = 0;
  advanceCommitted(appended_);
  writeLanesOut(merge.owns_lock(), Clock::now());
}

// Straight to the open file, in key order, one write a record: at a crash
// or the end of the process, where nothing may be allocated. A lane whose
// lock stays taken until the deadline gives its whole records as they are
// (another thread may be appending); the carries are read only with the
// merge's lock.
void LogFile::writeLanesOut(bool mergeLocked, Clock::time_point deadline) noexcept {
  LaneRecords records[laneCount];
  FileLane* lanes[laneCount];
  bool locked[laneCount];
  std::size_t count = 0;
  std::size_t numbers[laneCount];
  for (std::size_t number = 0; number < laneCount; ++number) {
    FileLane* lane = lanes_[number].load(std::memory_order_acquire);
    if (lane == nullptr) continue;
    lanes[count] = lane;
    numbers[count] = number;
    locked[count] = lockBeforeDeadline(laneMutex(number), deadline);
    records[count++] = lane->everything(mergeLocked);
  }
  mergeInKeyOrder(records, count, lastLaneKey,
                  [&](std::string_view lines) { static_cast<void>(handle_.write(lines.data(), lines.size())); });
  for (std::size_t i = 0; i < count; ++i) {
    if (!locked[i]) continue;
    if (mergeLocked) lanes[i]->clear();
    laneMutex(numbers[i]).unlock();
  }
}

void LogFile::writeOutAtCrash(std::string_view record, Clock::time_point deadline) noexcept {
  const bool mergeLocked = lockBeforeDeadline(mergeMutex_, deadline);
  const bool locked = lockBeforeDeadline(mutex_, deadline);
  const bool buffersLocked = lockBeforeDeadline(bufferMutex_, deadline);
  if (handle_.isOpen()) {
    if (lineTorn_ && handle_.write("\r\n", 2).error == 0) lineTorn_ = false;
    // The queue changes only under the buffers' lock: without it, only the
    // filling buffer is read, up to its last whole line.
    if (buffersLocked)
      for (const Buffer& buffer : full_) handle_.write(buffer.bytes.data(), buffer.bytes.size());
    std::size_t whole = current_.size();
    if (!buffersLocked) {
      const std::size_t lastEnd = std::string_view(current_.data(), whole).rfind('\n');
      whole = lastEnd == std::string_view::npos ? 0 : lastEnd + 1;
    }
    if (whole > 0) handle_.write(current_.data(), whole);
    writeLanesOut(mergeLocked, deadline);
    if (!record.empty()) handle_.write(record.data(), record.size());
    if (locked && buffersLocked) {
      for (Buffer& buffer : full_) buffer.bytes.clear();
      current_.clear();
      size_ += record.size();
    }
  }
  if (buffersLocked) bufferMutex_.unlock();
  if (locked) mutex_.unlock();
  if (mergeLocked) mergeMutex_.unlock();
}

// Called with the lock held (or before the file is shared). A reopen makes
// the folders again and writes the header at the top of the new file.
void LogFile::openFile(bool withHeader) {
  handle_.close();
  lastIdentityCheck_ = Clock::now();
  try {
    Platform::createParentDirectories(path_);
  } catch (const std::exception&) {
    // The open below fails as well and says why.
  }
  const int error = handle_.open(path_);
  if (error == Platform::notALogFile) {
    report("Failed opening file " + displayName_ + " for writing: it is neither a regular file nor a character device");
    return;
  }
  if (error != 0) {
    report(withErrno("Failed opening file " + displayName_ + " for writing", error));
    return;
  }
  identity_ = handle_.identity();
  lineTorn_ = false;
  std::unique_lock<BriefMutex> buffers(bufferMutex_);
  size_ = handle_.size() + pending_;
  buffers.unlock();
  if (withHeader) writeHeader();
}

void LogFile::writeHeader() {
  if (header_ == nullptr) return;
  std::string text;
  try {
    text = header_();
  } catch (const std::exception& failure) {
    report(failure.what());
    return;
  }
  if (text.empty()) return;
  size_ += text.size();
  writeToFile(text.data(), text.size(), "Failed writing to file ");
}

// True while the open file is still the one the name refers to; the name is
// looked up at most once per interval, so records cost no system call.
bool LogFile::fileStillNamed() {
  if (!handle_.isOpen()) return false;
  const auto now = Clock::now();
  if (now - lastIdentityCheck_ < identityCheckInterval) return true;
  lastIdentityCheck_ = now;
  Platform::FileIdentity current;
  return !handle_.deletePending() && Platform::identityOfPath(path_, current) && current == identity_;
}

// Open on the file the name refers to now, opening it again if need be. A
// file that could not be opened is tried again once per interval.
bool LogFile::fileReady() {
  if (fileStillNamed()) return true;
  if (!handle_.isOpen() && Clock::now() - lastIdentityCheck_ < identityCheckInterval) return false;
  openFile(true);
  return handle_.isOpen();
}

void LogFile::drop(std::size_t bytes) {
  size_ -= bytes;
  report(withErrno("Failed writing to file " + displayName_, EBADF));
}

bool LogFile::writeToFile(const char* data, std::size_t size, const char* failureText) {
  if (lineTorn_ && !closeTornLine(failureText)) {
    size_ -= size;
    return false;
  }
  const Platform::WriteResult result = handle_.write(data, size);
  failing_.store(result.error != 0, std::memory_order_relaxed);
  if (result.error == 0) return true;
  // What the file did not take is dropped; the size follows the file.
  size_ -= size - result.written;
  lineTorn_ = result.written > 0;
  report(withErrno(failureText + displayName_, result.error));
  return false;
}

// The system took part of a write and then failed (a full disk, a file size
// limit): the file ends inside a line. The next write that succeeds first
// ends that line, so that later lines start at a line boundary.
bool LogFile::closeTornLine(const char* failureText) {
  static constexpr char lineEnd[] = "\r\n";
  const Platform::WriteResult result = handle_.write(lineEnd, sizeof lineEnd - 1);
  if (result.error != 0) {
    failing_.store(true, std::memory_order_relaxed);
    report(withErrno(failureText + displayName_, result.error));
    return false;
  }
  size_ += sizeof lineEnd - 1;
  lineTorn_ = false;
  return true;
}

// A rotation that cannot rename keeps writing to the current file and tries
// again after another maxSize bytes; nothing waits or sleeps here.
void LogFile::rotateIfDue(std::size_t incoming) {
  if (!rotation_ || size_ + incoming <= rotateAbove_) return;
  writeQueued(true, "Failed flush to file ");
  if (size_ > 0 && handle_.isOpen()) rotate();
}

void LogFile::rotate() {
  const bool begun = rotation_->maxFiles == 0 ? beginAfresh() : renameBackups();
  if (!begun) {
    rotateAbove_ = size_ + rotation_->maxSize;
    return;
  }
  rotateAbove_ = rotation_->maxSize;
  openFile(true);
}

// The backups are name.1.ext upwards to the first one missing: only those
// move, so a rotation costs a look-up per existing backup, not one per
// allowed backup. Renamed from the oldest down, the current file last, so
// that a failure anywhere leaves the current file in place and open.
bool LogFile::renameBackups() {
  std::uint64_t existing = 0;
  std::error_code code;
  while (existing < rotation_->maxFiles && std::filesystem::exists(rotationName(path_, existing + 1), code)) ++existing;
  // The oldest allowed backup is removed, not moved on.
  const std::uint64_t moved = std::min(existing, rotation_->maxFiles - 1);
  for (std::uint64_t index = moved + 1; index > 0; --index) {
    const auto source = rotationName(path_, index - 1);
    if (index == 1 && !std::filesystem::exists(source, code)) continue;
    const auto target = rotationName(path_, index);
    if (index == moved + 1) std::filesystem::remove(target, code);
    std::filesystem::rename(source, target, code);
    if (code) {
      reportRotation(withCode("rotating_file_sink: failed renaming " + rotationName(displayName_, index - 1) + " to " +
                                  rotationName(displayName_, index),
                              code));
      return false;
    }
  }
  handle_.close();
  return true;
}

// No backups kept: the old file goes and a new one takes its name. Other
// processes' handles keep the old file, where truncating would cut into
// their writes.
bool LogFile::beginAfresh() {
  handle_.close();
  std::error_code code;
  std::filesystem::remove(path_, code);
  if (!code) return true;
  reportRotation(withCode("rotating_file_sink: failed removing " + displayName_, code));
  openFile(false);
  return false;
}

void LogFile::report(std::string text) {
  if (!reported_) reported_ = std::move(text);
  hasReport_.store(true, std::memory_order_release);
}

void LogFile::reportRotation(std::string text) {
  if (!rotationReported_) rotationReported_ = std::move(text);
  hasReport_.store(true, std::memory_order_release);
}

// A lost line outweighs a failed rotation, which waits for the next call.
void LogFile::throwReported() {
  if (reported_) {
    std::string text = std::move(*reported_);
    reported_.reset();
    hasReport_.store(rotationReported_.has_value(), std::memory_order_release);
    throw spdlog::spdlog_ex(text);
  }
  if (rotationReported_) {
    std::string text = std::move(*rotationReported_);
    rotationReported_.reset();
    hasReport_.store(false, std::memory_order_release);
    throw RecordKeptException(text);
  }
  hasReport_.store(false, std::memory_order_release);
}

}  // namespace QuorvixLog::Files
