#include "outputs/file/FileOnlyDelivery.h"

#include <cstddef>
#include <mutex>

#include "files/Flusher.h"
#include "files/ThreadLanes.h"
#include "files/LogFile.h"
#include "outputs/file/LogFileSink.h"
#include "outputs/format/RecordLines.h"

namespace QuorvixLog {

FileOnlyDelivery::~FileOnlyDelivery() { delete snapshot_.load(std::memory_order_relaxed); }

// The old snapshot goes first: until the new one is made (which may fail),
// records take the fan-out's way.
void FileOnlyDelivery::update(const std::vector<SinkPtr>& sinks) {
  if (const Snapshot* old = snapshot_.exchange(nullptr, std::memory_order_acq_rel)) {
    Files::passEveryLane();
    delete old;
  }
  snapshot_.store(snapshotOf(sinks).release(), std::memory_order_release);
}

std::unique_ptr<FileOnlyDelivery::Snapshot> FileOnlyDelivery::snapshotOf(const std::vector<SinkPtr>& sinks) {
  if (sinks.empty() || sinks.size() > maxSinks) return nullptr;
  auto snapshot = std::make_unique<Snapshot>();
  for (const SinkPtr& sink : sinks) {
    auto* file = dynamic_cast<LogFileSink*>(sink.get());
    // A rotating file rotates at the line that would take it past its
    // size, in the call that logs that line: it keeps the fan-out's way.
    if (file == nullptr || file->writer().rotates()) return nullptr;
    snapshot->owners.push_back(sink);
    snapshot->sinks.push_back(file);
  }
  return snapshot;
}

// The lane's lock keeps the snapshot; a sink needed after the lock is let
// go (a line too long for a lane, a failure to throw) is kept by a
// reference of its own, never by the lane: a write that blocks must not
// keep another logger's change of sinks waiting.
bool FileOnlyDelivery::deliver(Record& record, SinkFailures& failures) {
  // A node with other outputs takes no lane's lock.
  if (snapshot_.load(std::memory_order_relaxed) == nullptr) return false;
  const std::size_t number = Files::laneOfThisThread();
  Files::lockLaneForRecord(number);
  std::unique_lock<BriefMutex> lane(Files::laneMutex(number), std::adopt_lock);
  const Snapshot* snapshot = snapshot_.load(std::memory_order_acquire);
  if (snapshot == nullptr) return false;
  RecordLines lines;
  record.lines = &lines;
  Later later[maxSinks] = {};
  bool anyLater = false;
  bool wantsMerge = false;
  try {
    // The lanes first, then the stamp: a merge that finds a lane not made
    // yet may pass it (LogFile.h).
    for (LogFileSink* sink : snapshot->sinks)
      if (sink->should_log(record.level)) static_cast<void>(sink->writer().lane(number));
    record.time = spdlog::log_clock::now();
    if (!makeRoom(*snapshot, record, number, lane)) return false;
    const Files::LaneKey key = Files::laneKeyFor(number, Files::laneKeyAt(record.time));
    for (std::size_t i = 0; i < snapshot->sinks.size(); ++i) {
      LogFileSink& sink = *snapshot->sinks[i];
      if (!sink.should_log(record.level)) continue;
      Files::FileLane& fileLane = sink.writer().lane(number);
      const bool placed = fileLane.append(key, lines.in(sink.lineFormat(), record), wantsMerge);
      if (placed && !sink.writer().hasWaitingReport()) continue;
      later[i] = Later{std::static_pointer_cast<LogFileSink>(snapshot->owners[i]), !placed};
      anyLater = true;
    }
  } catch (...) {
    failures.noteCurrent();
  }
  lane.unlock();
  if (wantsMerge) Files::wakeFlusher();
  Files::ensureFlusherRunning();
  if (anyLater) completeLater(record, later, failures);
  return true;
}

// Every file's line goes in with one key, read once all have room: a lane
// without room for its line has its file merged, with the lane's lock let
// go (a merge takes it). A line longer than half a lane's buffer, or a lane
// that other threads of its number fill again at once, goes the file's
// other way (completeLater). False when the node's sinks changed meanwhile:
// the record then takes the fan-out's way.
bool FileOnlyDelivery::makeRoom(const Snapshot& snapshot, const Record& record, std::size_t number,
                                std::unique_lock<BriefMutex>& lane) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    SinkPtr full;
    for (std::size_t i = 0; i < snapshot.sinks.size(); ++i) {
      LogFileSink& sink = *snapshot.sinks[i];
      if (!sink.should_log(record.level)) continue;
      const std::size_t size = record.lines->in(sink.lineFormat(), record).size();
      if (size <= Files::FileLane::capacity / 2 && !sink.writer().lane(number).hasRoomFor(size))
        full = snapshot.owners[i];
    }
    if (!full) return true;
    lane.unlock();
    static_cast<LogFileSink&>(*full).writer().mergeLanesNow();
    Files::lockLaneForRecord(number);
    lane = std::unique_lock<BriefMutex>(Files::laneMutex(number), std::adopt_lock);
    if (snapshot_.load(std::memory_order_acquire) != &snapshot) return false;
  }
  return true;
}

// A line that did not fit its lane goes the file's own way, behind the
// lane's lines. A failure the lanes' merge met is thrown to this caller.
void FileOnlyDelivery::completeLater(const Record& record, Later* later, SinkFailures& failures) noexcept {
  // A sink dropped here may be the last owner of its file, which writes out
  // as it closes.
  for (std::size_t i = 0; i < maxSinks; ++i) {
    if (later[i].sink == nullptr) continue;
    Files::LogFile& file = later[i].sink->writer();
    try {
      if (later[i].missed)
        static_cast<void>(file.appendForCommit(record.lines->in(later[i].sink->lineFormat(), record),
                                               Files::laneKeyAt(record.time)));
      file.throwWaitingReport();
    } catch (...) {
      failures.noteCurrent();
    }
  }
}

}  // namespace QuorvixLog
