#include "outputs/remote/Sender.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "outputs/remote/Senders.h"
#include "platform/Module.h"

namespace QuorvixLog::Remote {
namespace {

using Clock = std::chrono::steady_clock;

std::string recordCount(std::uint64_t records) { return fmt::format("{} record{}", records, records == 1 ? "" : "s"); }

}  // namespace

Sender::Sender(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {
  queue_.reserve(64);
  registerSender(*this);
}

Sender::~Sender() {
  unregisterSender(*this);
  beginStop(Clock::now() + drainTime);
  finishStop();
  for (auto& thread : abandoned_) static_cast<void>(thread.release());
  for (auto& work : abandonedWork_) static_cast<void>(work.release());
}

void Sender::enqueue(QueuedRecord record) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.size() + inFlight_ >= queueRecords || queuedBytes_ + inFlightBytes_ + record.size() > queueBytes) {
    dropLocked(1);
    full_.store(true, std::memory_order_relaxed);
    return;
  }
  queuedBytes_ += record.size();
  queue_.push_back(std::move(record));
  if (state_ == State::Idle) {
    startLocked();
    return;
  }
  // A thread that naps comes back by itself soon: woken only for a batch
  // worth a write, so that a steady stream costs no system call per record.
  const bool wakeThread = sleep_ == Sleep::Deep || (sleep_ == Sleep::Nap && queue_.size() >= wakeBatch);
  if (wakeThread) sleep_ = Sleep::Awake;
  lock.unlock();
  if (wakeThread) wake_.notify_one();
}

void Sender::dropFull() {
  std::lock_guard<std::mutex> lock(mutex_);
  dropLocked(1);
}

void Sender::wake() {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool waiting = sleep_ != Sleep::Awake && !queue_.empty();
  if (waiting) sleep_ = Sleep::Awake;
  lock.unlock();
  if (waiting) wake_.notify_one();
}

std::string Sender::takeReport() {
  std::lock_guard<std::mutex> lock(mutex_);
  reportPending_.store(false, std::memory_order_relaxed);
  return std::exchange(report_, std::string());
}

Sender::Counts Sender::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Counts counts = counts_;
  counts.queued = queue_.size() + inFlight_;
  return counts;
}

void Sender::startLocked() {
  // Pinned first: on Windows the thread must never run unloaded code.
  pinned_ = Platform::pinOwnModule();
  try {
    work_ = std::make_unique<ThreadWork>();
    thread_ = std::thread(&Sender::run, this, std::ref(*work_));
  } catch (...) {
    if (pinned_) Platform::unpinOwnModule();
    pinned_ = false;
    throw;
  }
  state_ = State::Running;
}

void Sender::beginStop(Platform::Deadline deadline) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::Running) return;
  state_ = State::Stopping;
  stopDeadline_ = deadline;
  wake_.notify_all();
}

void Sender::finishStop() noexcept {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    thread = std::move(thread_);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::Stopping) return;
  // Records that came while the thread ended.
  dropLocked(queue_.size());
  queue_.clear();
  queuedBytes_ = 0;
  state_ = State::Idle;
  if (pinned_) Platform::unpinOwnModule();
  pinned_ = false;
}

void Sender::waitUntilWritten(Platform::Deadline deadline) noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait_until(lock, deadline, [this] { return state_ != State::Running || (queue_.empty() && inFlight_ == 0); });
}

void Sender::holdForFork() noexcept { mutex_.lock(); }

void Sender::releaseAfterFork(bool inChild) noexcept {
  if (inChild) {
    if (thread_.joinable()) abandoned_.push_back(std::make_unique<std::thread>(std::move(thread_)));
    // What that thread was working on, perhaps half changed: kept, never
    // touched again.
    if (work_) abandonedWork_.push_back(std::move(work_));
    // The parent's thread may have been waiting on them: a child must not
    // find waiters that are not in it.
    new (&wake_) std::condition_variable();
    new (&idle_) std::condition_variable();
    queue_.clear();
    queuedBytes_ = 0;
    inFlight_ = 0;
    inFlightBytes_ = 0;
    counts_ = Counts{};
    droppedSinceReport_ = 0;
    state_ = State::Idle;
    sleep_ = Sleep::Awake;
    full_.store(false);
    away_ = false;
    connectionInherited_ = true;
    pinned_ = false;
    report_.clear();
    reportPending_.store(false);
  }
  mutex_.unlock();
}

void Sender::dropLocked(std::uint64_t records) {
  counts_.dropped += records;
  droppedSinceReport_ += records;
}

void Sender::reportLocked(std::string text) {
  if (!report_.empty()) report_.append("; ");
  report_.append(text);
  reportPending_.store(true, std::memory_order_relaxed);
}

void Sender::awayLocked(const std::string& failure) {
  if (away_) return;
  away_ = true;
  reportLocked(fmt::format("{} is unavailable ({}); {}", transport_->describe(), failure,
                           transport_->keepsRecordsWhileAway()
                               ? fmt::format("records wait in a queue of {} until it is back", queueRecords)
                               : std::string("records are dropped and counted until it is back")));
}

void Sender::backLocked() {
  const bool wasAway = std::exchange(away_, false);
  if (droppedSinceReport_ == 0) return;
  // A queue that keeps overflowing under a target that is there is reported
  // once a second at most, with the count of the whole second.
  const auto now = Clock::now();
  if (!wasAway && now - lastDropReport_ < std::chrono::seconds(1)) return;
  lastDropReport_ = now;
  const std::string text =
      fmt::format("QuorvixLog dropped {} for {}{}", recordCount(droppedSinceReport_), transport_->describe(),
                  wasAway ? " while it was unavailable or the queue was full" : ": the queue was full");
  droppedSinceReport_ = 0;
  reportLocked(text);
  // Behind what is queued now, which was all taken before the records it
  // counts (the newest are the ones dropped), and before anything later.
  QueuedRecord notice = QueuedRecord::notice(text);
  queuedBytes_ += notice.size();
  queue_.push_back(std::move(notice));
}

void Sender::run(ThreadWork& work) {
  std::vector<QueuedRecord>& taken = work.taken;
  std::vector<std::string>& batch = work.batch;
  batch.reserve(64);
  std::size_t next = 0;
  bool connected = false;
  auto backoff = firstBackoff;
  std::unique_lock<std::mutex> lock(mutex_);
  if (std::exchange(connectionInherited_, false)) transport_->forgetInheritedConnection();
  for (;;) {
    if (next == batch.size()) {
      batch.clear();
      next = 0;
      inFlight_ = 0;
      inFlightBytes_ = 0;
      idle_.notify_all();
      full_.store(false, std::memory_order_relaxed);
      // A nap first, unless a batch waits already, in which records gather
      // without waking the thread; then, with nothing come, a sleep until
      // the next record.
      if (queue_.size() < wakeBatch && state_ == State::Running) {
        sleep_ = Sleep::Nap;
        wake_.wait_for(lock, napTime, [this] { return sleep_ == Sleep::Awake || state_ != State::Running; });
      }
      while (queue_.empty() && state_ == State::Running) {
        sleep_ = Sleep::Deep;
        wake_.wait(lock, [this] { return sleep_ == Sleep::Awake || state_ != State::Running; });
      }
      sleep_ = Sleep::Awake;
      if (queue_.empty()) break;  // stopping with everything written
      taken.swap(queue_);
      inFlight_ = taken.size();
      inFlightBytes_ = std::exchange(queuedBytes_, 0);
      lock.unlock();
      for (const QueuedRecord& record : taken)
        batch.push_back(record.isNotice() ? transport_->notice(record.noticeText())
                                          : transport_->format(record.view(work.fields)));
      taken.clear();
      lock.lock();
    }
    const bool stopping = state_ == State::Stopping;
    if (stopping && Clock::now() >= stopDeadline_) break;
    const Platform::Deadline deadline = stopping ? stopDeadline_ : Clock::now() + stallTime;
    lock.unlock();

    std::string failure;
    std::size_t done = 0;
    std::size_t refused = 0;
    if (!connected) connected = transport_->connect(failure);
    if (connected) done = transport_->send(batch, next, deadline, refused, failure);
    if (!failure.empty()) connected = false;
    if (failure.empty() && next + done < batch.size() && !stopping) {
      // Nothing was taken for stallTime: a collector that stopped reading.
      failure = "it took nothing for " + std::to_string(stallTime.count()) + " s";
      transport_->disconnect();
      connected = false;
    }

    // A written batch is freed before the lock: that takes a while.
    next += done;
    if (next == batch.size()) {
      batch.clear();
      next = 0;
    }

    lock.lock();
    inFlight_ = batch.size() - next;
    counts_.delivered += done - refused;
    if (refused != 0) dropLocked(refused);
    if (done != 0) full_.store(false, std::memory_order_relaxed);
    if (done > refused) {
      backoff = firstBackoff;
      backLocked();
    }
    if (failure.empty()) continue;
    awayLocked(failure);
    if (!transport_->keepsRecordsWhileAway()) {
      dropLocked(batch.size() - next);
      next = batch.size();
    }
    // Away: wait before the next attempt, shorter when a stop is due.
    const Platform::Deadline retry = Clock::now() + backoff;
    backoff = std::min(backoff * 2, longestBackoff);
    wake_.wait_until(lock, state_ == State::Stopping ? std::min(retry, stopDeadline_) : retry,
                     [this] { return state_ == State::Stopping && Clock::now() >= stopDeadline_; });
  }
  dropLocked(batch.size() - next + queue_.size());
  queue_.clear();
  queuedBytes_ = 0;
  inFlight_ = 0;
  inFlightBytes_ = 0;
  transport_->disconnect();
  idle_.notify_all();
}

}  // namespace QuorvixLog::Remote
