// The way of a record of a logger whose every output is a log file that does
// not rotate, with no lock that the logger's other threads take. The record
// is stamped with the calling thread's lanes of its files locked
// (files/FileLane.h), its lines formatted and placed in them; the files' merge places them in each file in
// the order of their stamps. Warnings and worse take the fan-out's way
// (tree/NodeSinks.h), which writes them out before the call returns.
//
// Records of one logger thus reach all its files in one order (by stamp,
// then lane number), also from several threads at once; and a record logged
// after another returned comes after it.
//
// The node's list of files is a snapshot read without its lock, under the
// calling thread's lane lock: the node replaces it when its sinks change and
// frees the old one once every lane's lock was free once (files/
// ThreadLanes.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "common/BriefMutex.h"
#include "common/SinkPtr.h"
#include "outputs/Record.h"

namespace QuorvixLog {

class LogFileSink;

// Told of each sink's failure, inside its handler.
class SinkFailures {
 public:
  virtual void noteCurrent() noexcept = 0;

 protected:
  ~SinkFailures() = default;
};

class FileOnlyDelivery {
 public:
  FileOnlyDelivery() = default;
  ~FileOnlyDelivery();
  FileOnlyDelivery(const FileOnlyDelivery&) = delete;
  FileOnlyDelivery& operator=(const FileOnlyDelivery&) = delete;

  // With the node's fan-out lock held, after its sinks changed. Returns once
  // no thread reads the snapshot it replaced.
  void update(const std::vector<SinkPtr>& sinks);

  // Stamps and delivers record (of a level below warning) when every sink
  // of the node is a log file; otherwise returns false and leaves it
  // unstamped.
  bool deliver(Record& record, SinkFailures& failures);

 private:
  // A node has an output file and an important file; a few more fit.
  static constexpr std::size_t maxSinks = 4;
  struct Snapshot {
    std::vector<SinkPtr> owners;       // in the order the sinks joined
    std::vector<LogFileSink*> sinks;  // the same
  };

  static std::unique_ptr<Snapshot> snapshotOf(const std::vector<SinkPtr>& sinks);
  // A sink's line that needs more after the lane's lock: placed the file's
  // other way (missed), or a failure to throw.
  struct Later {
    std::shared_ptr<LogFileSink> sink;
    bool missed = false;
  };
  bool makeRoom(const Snapshot& snapshot, const Record& record, std::size_t number,
                std::unique_lock<BriefMutex>& lane);
  static void completeLater(const Record& record, Later* later, SinkFailures& failures) noexcept;

  std::atomic<const Snapshot*> snapshot_{nullptr};
};

}  // namespace QuorvixLog
