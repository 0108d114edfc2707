// A node's outputs: every sink a record of the node reaches, each served on
// its own.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "common/SinkPtr.h"
#include "outputs/Record.h"

namespace QuorvixLog {

// The node's spdlog logger: it holds the node's level threshold and name and
// lends its error handler (spdlog's default one, which counts every error and
// writes at most one report a second to the standard error stream). Records
// do not pass through it; the node hands them to its NodeSinks.
class NodeLogger final : public spdlog::logger {
 public:
  explicit NodeLogger(std::string name) : spdlog::logger(std::move(name)) {}
  void reportSinkError(const char* text) noexcept;
};

// Unlike spdlog's distribution sink, a sink that throws does not keep the
// record from the sinks after it: each failure is reported through the
// node's error handler, the next sink is served, and the first failure is
// handed back to the caller, who decides whether it goes further.
//
// One lock serialises the fan-out, so that records of one node reach all its
// sinks one whole record at a time and in the same order, against adding
// and removing sinks. Client callbacks therefore run with it held.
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

  // Passes record to each sink whose threshold its level reaches, in the
  // order the sinks joined; a meta record (any level above critical) is then
  // followed by a flush of every sink. Returns the first failure, empty when
  // every sink took the record.
  std::exception_ptr deliver(const Record& record, NodeLogger& errors);

 private:
  std::mutex mutex_;
  std::vector<SinkPtr> sinks_;
};

}  // namespace QuorvixLog
