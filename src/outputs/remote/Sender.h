// The bounded queue and the thread between a remote output and its target:
// the logging threads only put copies of their records into the queue; the
// sender's own thread formats and writes them, connects and reconnects with backoff, and
// counts and reports what was dropped. No logging thread ever waits for the
// network.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outputs/Record.h"
#include "outputs/remote/QueuedRecord.h"
#include "outputs/remote/Transport.h"
#include "platform/Sockets.h"

namespace QuorvixLog::Remote {

class Sender {
 public:
  // The queue holds at most this many records, and at most this many bytes
  // of records (their texts), counting those the thread has taken but not
  // yet written. A record that finds it full is dropped (the newest: what is
  // queued keeps its order and goes out first).
  static constexpr std::size_t queueRecords = 10000;
  static constexpr std::size_t queueBytes = 8 * 1024 * 1024;
  // At the last QX_LOG_Deinit, at exit and at unload the thread gets this
  // long to write what is queued; the rest is dropped.
  static constexpr std::chrono::milliseconds drainTime{1000};
  // Waits between attempts to reach a target that is away: doubling from
  // the first to the longest.
  static constexpr std::chrono::milliseconds firstBackoff{100};
  static constexpr std::chrono::milliseconds longestBackoff{2000};
  // After each write the thread naps this long unless wakeBatch records
  // wait, and sleeps until the next record when none came; records that
  // come during a nap wake it only once wakeBatch of them wait. So a record
  // waits about this long at most, and a steady stream costs neither a
  // wake-up nor a contended lock per record.
  static constexpr std::chrono::milliseconds napTime{5};
  static constexpr std::size_t wakeBatch = 256;
  // A connection that takes nothing for this long is given up and made
  // again.
  static constexpr std::chrono::seconds stallTime{10};

  struct Counts {
    std::uint64_t delivered = 0;  // written to the target
    std::uint64_t dropped = 0;    // queue full, target away, refused, left at a stop
    std::size_t queued = 0;       // waiting, or taken by the thread and not yet written
  };

  explicit Sender(std::unique_ptr<Transport> transport);
  // Unregisters, then stops as stop does.
  ~Sender();
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // The logging thread's only call: takes the lock for a push, starts the
  // thread when it does not run (the first record, or the first after a
  // stop), never waits for the network.
  void enqueue(QueuedRecord record);
  // Whether the queue was full at the last record: the sink then counts the
  // next one as dropped (dropFull) without copying it, until the thread
  // takes the queue.
  bool full() const noexcept { return full_.load(std::memory_order_relaxed); }
  void dropFull();
  // Wakes the thread for what is queued.
  void wake();
  // A report for the error handler (the target went away, or came back
  // after records were dropped), handed out once; one relaxed load when
  // there is none.
  bool hasReport() const noexcept { return reportPending_.load(std::memory_order_relaxed); }
  std::string takeReport();
  Counts counts() const;
  const Transport& transport() const noexcept { return *transport_; }

  // Stopping: the thread writes until everything is written or deadline
  // passes, then drops the rest (counted) and ends; finishStop joins it. A
  // later record starts a new thread.
  void beginStop(Platform::Deadline deadline) noexcept;
  void finishStop() noexcept;
  // At exit: waits until the queue is written or deadline passes; stops
  // nothing.
  void waitUntilWritten(Platform::Deadline deadline) noexcept;
  // Around fork (Senders.cpp): the lock is held; the child forgets the
  // parent's thread, queue and connection (the parent writes them).
  void holdForFork() noexcept;
  void releaseAfterFork(bool inChild) noexcept;

 private:
  enum class State { Idle, Running, Stopping };
  enum class Sleep { Awake, Nap, Deep };

  // What the thread holds between its steps; a member, not on the thread's
  // stack, so that a forked child (without the thread) still reaches it.
  struct ThreadWork {
    std::vector<QueuedRecord> taken;
    std::vector<std::string> batch;   // the taken records as messages
    std::vector<RecordField> fields;  // the fields of the record being formatted
  };
  void run(ThreadWork& work);
  void startLocked();
  void dropLocked(std::uint64_t records);
  void awayLocked(const std::string& failure);
  void backLocked();
  void reportLocked(std::string text);

  const std::unique_ptr<Transport> transport_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the thread waits for records or a stop
  std::condition_variable idle_;  // waitUntilWritten waits for an empty queue
  std::vector<QueuedRecord> queue_;
  std::size_t queuedBytes_ = 0;
  std::size_t inFlight_ = 0;  // taken by the thread, not yet written
  std::size_t inFlightBytes_ = 0;
  Counts counts_;
  std::uint64_t droppedSinceReport_ = 0;
  std::chrono::steady_clock::time_point lastDropReport_{};
  State state_ = State::Idle;
  Platform::Deadline stopDeadline_{};
  Sleep sleep_ = Sleep::Awake;
  std::atomic<bool> full_{false};
  bool away_ = false;
  bool connectionInherited_ = false;
  bool pinned_ = false;
  std::string report_;
  std::atomic<bool> reportPending_{false};
  std::thread thread_;
  // A forked child's copies of the parent's threads, which are not in the
  // child: never joined or destroyed.
  std::vector<std::unique_ptr<std::thread>> abandoned_;
  std::unique_ptr<ThreadWork> work_;
  std::vector<std::unique_ptr<ThreadWork>> abandonedWork_;
};

}  // namespace QuorvixLog::Remote
