// One open log file of this process: whole lines gathered in a buffer and
// appended in whole-line pieces, rotation, and reopening when the name comes
// to mean another file (moved, deleted, folder removed).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/BriefMutex.h"
#include "common/Rotation.h"
#include "files/FileLane.h"
#include "files/ThreadLanes.h"
#include "platform/Files.h"

namespace QuorvixLog::Files {

// The text written at the top of every file this writer opens, while at
// least one user asks for it.
using HeaderSource = std::string (*)();

// All members are safe to call from several threads. Failures never throw
// out of the middle of an operation: the operation completes as far as it
// can, and the first failure is thrown at its end as spdlog's exception with
// spdlog's text ("Failed opening file ... for writing", "Failed writing to
// file ", "Failed flush to file "). A rotation that failed while the lines
// were written ("rotating_file_sink: failed renaming ...") is thrown as
// RecordKeptException (common/Exceptions.h), by the next call when a lost
// line was thrown first. Failures of the process-wide flusher are thrown by
// the next call.
//
// Lock order: mergeMutex_ (the merge of the lanes), then the lanes' locks,
// then mutex_ (the file's: the handle, rotation, what is written), then
// bufferMutex_ (the buffers). A line through a lane takes only its lane's
// lock. Once the file has lanes, every other line is placed under
// mergeMutex_, after the lanes' lines of earlier keys; before, a line takes
// only bufferMutex_ unless it has to write: a warning, a rotation, a file
// that failed, or every buffer full.
class LogFile {
 public:
  // Bytes gathered in one buffer before it is handed to the flusher.
  static constexpr std::size_t bufferCapacity = 64 * 1024;
  // Buffers one file may hold at once (the one being filled, the full ones
  // waiting for the flusher, the one being written): memory per open file.
  // One thread fills a buffer in about 60 microseconds; with four, the
  // flusher's wake-ups late by a few buffers' time left the caller all of
  // them full, and it wrote a third of them itself.
  static constexpr std::size_t maxBuffers = 8;
  // How often, at most, the name is compared with the open file.
  static constexpr std::chrono::milliseconds identityCheckInterval{250};

  // Opens (creating folders and the file) and enters the open files (OpenFiles.h).
  // displayName is the name in messages; path the absolute path.
  // With a header source, that is its first header user: the header goes at
  // the top (also of a file rotated on open, behind its earlier content).
  // The rotation's values are accepted ones (Rotation::refusal): the file
  // outputs check them before they ask for a writer.
  LogFile(std::string displayName, std::filesystem::path path, std::optional<Rotation> rotation, HeaderSource header);
  // Writes out what is buffered and leaves the open files.
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends whole lines (each ending with the line end). With urgent, they
  // and everything before them are written out before this returns.
  void append(std::string_view lines, bool urgent);
  // Appends without writing out and returns the lines' ticket; commit(ticket)
  // then returns once they and everything before them are written out.
  // Callers that commit at once share one write (group commit). With a key
  // (the record's time, FileLane.h), the lines go behind every lane's line
  // of a key up to theirs.
  using Ticket = std::uint64_t;
  Ticket appendForCommit(std::string_view lines);
  Ticket appendForCommit(std::string_view lines, LaneKey key);

  // The lane of that number, made on first use (then the file has lanes).
  FileLane& lane(std::size_t number);
  // Places the lanes' lines stamped until now (room for a lane's caller).
  void mergeLanesNow() noexcept { mergeLanes(std::nullopt); }
  // A failure of the writer's way that waits for its report (the merges
  // report nothing themselves): a caller through the lanes meets it here.
  void throwWaitingReport();
  bool hasWaitingReport() const noexcept { return hasReport_.load(std::memory_order_acquire); }
  void commit(Ticket ticket);
  // Writes out everything buffered.
  void flush();

  // A user that wants the header: the header is written now (as at an open)
  // and after every later open, until as many removeHeaderUser calls. A
  // failure to write it is thrown by the next append or flush.
  void addHeaderUser(HeaderSource source);
  void removeHeaderUser() noexcept;

  // The flusher's calls: write out without throwing (failures wait for the
  // next caller); around fork, hold the lock, and in the child drop what the
  // parent buffered.
  void flushInBackground() noexcept;
  // The merge's lock is held first, before the lanes' (OpenFiles.cpp).
  void holdMergeForFork() noexcept;
  void holdForFork() noexcept;
  void releaseAfterFork(bool inChild) noexcept;
  void releaseMergeAfterFork() noexcept;
  // Writes out to the open file if the lock is free; opens nothing.
  void writeOutIfFree() noexcept;
  // The flusher's call when woken: merges the lanes and writes the full
  // buffers only.
  void writeFullBuffersInBackground() noexcept;
  // At a fatal event, from a signal handler: waits for the file's lock until
  // the deadline, writes out what is buffered, full buffers first (without
  // the buffers' lock only up to the last whole line of the one being
  // filled, since another thread may be appending), then the record.
  // Allocates nothing, opens nothing, reports nothing. A buffer the lock's
  // holder is writing at that moment is its to finish.
  void writeOutAtCrash(std::string_view record, std::chrono::steady_clock::time_point deadline) noexcept;

  const std::string& displayName() const noexcept { return displayName_; }
  bool rotates() const noexcept { return rotation_.has_value(); }
  // Buffers held now, at most maxBuffers.
  std::size_t buffersInUse();

 private:
  using Clock = std::chrono::steady_clock;
  // How long a commit watches another thread's write before it waits for the
  // file's lock: longer than a write of the buffers takes.
  static constexpr std::chrono::microseconds commitWatch{200};

  // Bytes and where they end in the order of appends.
  struct Buffer {
    std::string bytes;
    Ticket end = 0;
  };

  bool placeLocked(std::string_view lines, bool mayHandOff, Ticket& ticket, bool& handedOff);
  bool placesWithoutWriter(std::size_t size) const noexcept;
  Ticket appendAsWriter(std::string_view lines, bool reports = true);
  void mergeLanes(std::optional<LaneKey> bound) noexcept;
  void mergeLanesLocked(std::optional<LaneKey> bound);
  void placeMerged(LaneRecords* lanes, std::size_t count, LaneKey bound);
  void writeLanesOut(bool mergeLocked, Clock::time_point deadline) noexcept;
  void forEachLane(void (*action)(FileLane&)) noexcept;
  bool watchCommit(Ticket ticket);
  void advanceCommitted(Ticket end);
  void dropOldestLocked();
  void writeQueued(bool withCurrent, const char* failureText);
  std::string spareBuffer();
  void openAtFirst();
  void openFile(bool withHeader);
  void writeHeader();
  bool fileStillNamed();
  bool fileReady();
  bool writeToFile(const char* data, std::size_t size, const char* failureText);
  bool closeTornLine(const char* failureText);
  void drop(std::size_t bytes);
  void rotateIfDue(std::size_t incoming);
  void rotate();
  bool renameBackups();
  bool beginAfresh();
  void report(std::string text);
  void reportRotation(std::string text);
  void throwReported();

  const std::string displayName_;
  const std::filesystem::path path_;
  const std::optional<Rotation> rotation_;

  // The lanes, made as threads of their numbers first log here, and the
  // merge, which places their lines in the buffers in key order. The
  // highest key given to a lane the merge took: a clock below it was set back.
  std::array<std::atomic<FileLane*>, laneCount> lanes_{};
  std::atomic<bool> hasLanes_{false};
  BriefMutex mergeMutex_;
  LaneKey highestKey_ = std::numeric_limits<LaneKey>::min();

  // Threads that wait for a warning's write try the lock again and again:
  // apart from what its holder reads while it writes.
  alignas(64) std::mutex mutex_;
  alignas(64) Platform::LogFileHandle handle_;
  Platform::FileIdentity identity_;
  Clock::time_point lastIdentityCheck_{};

  // Read by every record and written rarely, apart from what every record
  // writes. Set until a write succeeded and while a write failed last:
  // callers then write themselves, so that the failure is theirs to report
  // and no buffers pile up for a file that takes nothing.
  std::atomic<bool> failing_{true};
  // A report waits for the next caller.
  std::atomic<bool> hasReport_{false};
  // A rotation is due once a line would take the file past this.
  std::atomic<std::uint64_t> rotateAbove_{0};

  // What every record changes, with the lock that guards it, in one cache
  // line: the buffer being filled, the bytes accepted so far (tickets), the
  // bytes held in all buffers (the one being written included), and the
  // file's size as this process sees it, buffered bytes included (it grows
  // under bufferMutex_ and changes otherwise under mutex_).
  alignas(64) BriefMutex bufferMutex_;
  std::string current_;
  Ticket appended_ = 0;
  std::uint64_t pending_ = 0;
  std::atomic<std::uint64_t> size_{0};

  // Guarded by bufferMutex_ as well: the full buffers in the order they
  // filled, empty ones to reuse, how many there are.
  alignas(64) std::vector<Buffer> full_;
  std::vector<std::string> spares_;
  std::size_t buffersInUse_ = 1;
  // The end of the bytes written out (or given up): changes under
  // bufferMutex_ only; a commit reads it without a lock while another
  // thread writes, in a line of its own so that those reads do not slow
  // the writer.
  alignas(64) std::atomic<Ticket> committed_{0};

  // The last write stopped inside a line.
  bool lineTorn_ = false;
  HeaderSource header_ = nullptr;
  int headerUsers_ = 0;
  std::optional<std::string> reported_;
  std::optional<std::string> rotationReported_;
};

}  // namespace QuorvixLog::Files
