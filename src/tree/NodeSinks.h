// A node's outputs: every sink a record of the node reaches, each served on
// its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/common.h>
#include <spdlog/details/log_msg.h>

#include "common/BriefMutex.h"
#include "common/SinkPtr.h"
#include "outputs/Record.h"
#include "outputs/file/FileOnlyDelivery.h"

namespace QuorvixLog {

// The node's fully qualified name and level threshold, and its error report:
// as spdlog's default error handler, every error is counted and at most one
// report a second goes to the standard error stream. A few dozen bytes where
// an spdlog logger would take two hundred.
class NodeLogger {
 public:
  explicit NodeLogger(std::string name) : name_(std::move(name)) {}
  const std::string& name() const noexcept { return name_; }
  void set_level(spdlog::level::level_enum level) noexcept { level_.store(level, std::memory_order_relaxed); }
  bool should_log(spdlog::level::level_enum level) const noexcept {
    return level >= level_.load(std::memory_order_relaxed);
  }
  void reportSinkError(const char* text) noexcept;

 private:
  std::string name_;
  std::atomic<spdlog::level::level_enum> level_{spdlog::level::info};
};

// Unlike spdlog's distribution sink, a sink that throws does not keep the
// record from the sinks after it: each failure is reported through the
// node's error handler, the next sink is served, and the first failure is
// handed back to the caller, who decides whether it goes further.
//
// One lock serialises the fan-out, so that records of one node reach all its
// sinks one whole record at a time and in the same order, against adding
// and removing sinks. Client callbacks therefore run with it held. A node
// whose every sink is a log file that does not rotate takes another way for
// records below warning, without a lock that its threads share
// (FileOnlyDelivery.h), in one order for all its files too.
class NodeSinks {
 public:
  // For the sinks the library configures that nodes of several formats share
  // (console, message callback): gives the sink the formatter that writes
  // each record in its logger's format, the one place where that happens,
  // then adds it. A log file's sink has its file's format from its making.
  void addWithRecordFormat(const SinkPtr& sink);
  // For sinks the client adds: they keep their own formatter.
  void add(const SinkPtr& sink);
  // Removes every entry of sink.
  void remove(const SinkPtr& sink);

  // Stamps record with the time and passes it to each sink whose threshold
  // its level reaches, in the order the sinks joined; a meta record (any
  // level above critical) is then followed by a flush of every sink. Returns
  // the first failure, empty when every sink took the record. The lines the
  // node's files write are formatted first, without the lock, and given to
  // the sinks with the record (Record::lines).
  std::exception_ptr deliver(Record& record, NodeLogger& errors);

 private:
  void noteLineFormatsLocked();

  // For each record format, a byte: 0 when no file of the node writes it,
  // else one more than the lowest threshold of those files. Read before the
  // lock, so it comes first, the lock last.
  std::atomic<std::uint32_t> fileLineLevels_{0};
  BriefMutex mutex_;
  std::vector<SinkPtr> sinks_;
  FileOnlyDelivery filesOnly_;
};

}  // namespace QuorvixLog
