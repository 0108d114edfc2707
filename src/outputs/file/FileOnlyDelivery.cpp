#include "outputs/file/FileOnlyDelivery.h"

#include <cstddef>
#include <mutex>

#include "common/LogLevels.h"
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
    if (file == nullptr) return nullptr;
    snapshot->owners.push_back(sink);
    snapshot->sinks.push_back(file);
  }
  return snapshot;
}

// The lane's lock keeps the snapshot; what is needed of it after the lock
// is let go (a line that did not fit, a warning's write-out) keeps it by a
// pin of the lane.
bool FileOnlyDelivery::deliver(Record& record, SinkFailures& failures) {
  const std::size_t number = Files::laneOfThisThread();
  Files::lockLaneForRecord(number);
  std::unique_lock<BriefMutex> lane(Files::laneMutex(number), std::adopt_lock);
  const unsigned phase = Files::pinPhase();
  const Snapshot* snapshot = snapshot_.load(std::memory_order_seq_cst);
  if (snapshot == nullptr) return false;
  RecordLines lines;
  record.lines = &lines;
  const bool urgent = static_cast<LogLevel>(record.level) >= Level::Warning;
  Later later[maxSinks] = {};
  bool anyLater = false;
  bool wantsMerge = false;
  try {
    record.time = spdlog::log_clock::now();
    const Files::LaneKey key = Files::laneKeyAt(record.time);
    for (std::size_t i = 0; i < snapshot->sinks.size(); ++i) {
      LogFileSink& sink = *snapshot->sinks[i];
      if (!sink.should_log(record.level)) continue;
      Files::LogFile& file = sink.writer();
      const bool placed =
          file.takesLaneLines() && file.lane(number).append(key, lines.in(sink.lineFormat(), record), wantsMerge);
      if (!placed || urgent) {
        later[i] = Later{&sink, !placed, placed ? file.lane(number).appended() : 0};
        anyLater = true;
      }
    }
  } catch (...) {
    failures.noteCurrent();
  }
  if (anyLater) Files::pinLane(number, phase);
  lane.unlock();
  if (wantsMerge) Files::wakeFlusher();
  Files::ensureFlusherRunning();
  if (!anyLater) return true;
  completeLater(record, number, later, urgent, failures);
  Files::unpinLane(number, phase);
  return true;
}

// A line that did not fit its lane (or found its file failing) goes the
// file's own way, behind the lane's lines. A warning or worse is written out
// once every file has its line, so that threads logging warnings at once
// share the writes (LogFile::commit).
void FileOnlyDelivery::completeLater(const Record& record, std::size_t lane, Later* later, bool urgent,
                                     SinkFailures& failures) noexcept {
  Files::LogFile::Ticket tickets[maxSinks] = {};
  for (std::size_t i = 0; i < maxSinks; ++i) {
    if (later[i].sink == nullptr) continue;
    Files::LogFile& file = later[i].sink->writer();
    try {
      tickets[i] = later[i].missed ? file.appendForCommit(record.lines->in(later[i].sink->lineFormat(), record),
                                                          Files::laneKeyAt(record.time))
                                   : file.mergeThrough(lane, later[i].line);
    } catch (...) {
      failures.noteCurrent();
      later[i].sink = nullptr;
    }
  }
  if (!urgent) return;
  for (std::size_t i = 0; i < maxSinks; ++i) {
    if (later[i].sink == nullptr) continue;
    try {
      later[i].sink->writer().commit(tickets[i]);
    } catch (...) {
      failures.noteCurrent();
    }
  }
}

}  // namespace QuorvixLog
