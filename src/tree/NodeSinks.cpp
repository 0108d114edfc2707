/*
 * Hands one record to the sinks of a node and turns sink exceptions into reports plus one returned
 * failure. Records below warning are first offered to filesOnly_; if it declines, or for higher
 * levels, the record is timed, its file lines are formatted without the lock, and the sinks are
 * served in turn with mutex_ held. add and remove change sinks_ under that same lock and then
 * rebuild the two things derived from it, fileLineLevels_ and filesOnly_. Exceptions pass through
 * noteSinkFailure, which reports by way of NodeLogger and keeps the first that cost a record.
 */
#include "tree/NodeSinks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include <spdlog/details/os.h>
#include <spdlog/sinks/sink.h>

#include "common/Exceptions.h"
#include "common/LogLevels.h"
#include "outputs/file/FileCommits.h"
#include "outputs/file/LogFileSink.h"
#include "outputs/format/RecordFormatter.h"
#include "outputs/format/RecordLines.h"

namespace QuorvixLog {
namespace {

// Reports the exception being handled and keeps the first one that cost the
// record (a sink that took it despite a failure is only reported). A report
// that cannot be made (no memory for its text) must not cost the other sinks
// their record.
void noteSinkFailure(std::exception_ptr& first, NodeLogger& errors) noexcept {
  std::exception_ptr failure = std::current_exception();
  try {
    std::rethrow_exception(failure);
  } catch (const RecordKeptException& e) {
    errors.reportSinkError(e.what());
    return;
  } catch (const std::exception& e) {
    errors.reportSinkError(e.what());
  } catch (...) {
    errors.reportSinkError("Rethrowing unknown exception in logger");
  }
  // A kept record has returned above, so only a failure that lost the record can become first;
  // later ones are reported but do not replace it.
  if (!first) first = std::move(failure);
}

// Lets filesOnly_ report through noteSinkFailure. noteCurrent must be called from a catch handler,
// since it rethrows the current exception, and both referenced objects must outlive this one.
class NotedFailures final : public SinkFailures {
 public:
  NotedFailures(std::exception_ptr& first, NodeLogger& errors) : first_(first), errors_(errors) {}
  void noteCurrent() noexcept override { noteSinkFailure(first_, errors_); }

 private:
  std::exception_ptr& first_;
  NodeLogger& errors_;
};

}  // namespace

void NodeLogger::reportSinkError(const char* text) noexcept {
  using std::chrono::system_clock;
  // Function statics, hence one count and one time limit shared by the nodes. Held-back errors
  // still count: after a report at #0001 and four more errors within the second, the next report
  // shows #0006.
  static std::mutex reportMutex;
  static system_clock::time_point lastReport;
  static std::size_t errorCount = 0;
  std::lock_guard<std::mutex> lock(reportMutex);
  const auto now = system_clock::now();
  ++errorCount;
  if (now - lastReport < std::chrono::seconds(1)) return;
  lastReport = now;
  const std::tm local = spdlog::details::os::localtime(system_clock::to_time_t(now));
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(stderr, "[*** LOG ERROR #%04zu ***] [%s] [%s] {%s}\n", errorCount, date, name_.c_str(), text);
}

void NodeSinks::addWithRecordFormat(const SinkPtr& sink) {
  sink->set_formatter(makeRecordFormatter());
  add(sink);
}

void NodeSinks::add(const SinkPtr& sink) {
  prepareFormatterSlots();
  std::lock_guard<BriefMutex> lock(mutex_);
  sinks_.push_back(sink);
  noteLineFormatsLocked();
  filesOnly_.update(sinks_);
}

void NodeSinks::remove(const SinkPtr& sink) {
  std::lock_guard<BriefMutex> lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
  noteLineFormatsLocked();
  filesOnly_.update(sinks_);
}

void NodeSinks::noteLineFormatsLocked() {
  std::uint32_t levels = 0;
  for (const SinkPtr& sink : sinks_) {
    const auto* file = dynamic_cast<const LogFileSink*>(sink.get());
    if (file == nullptr) continue;
    // A file of format 1 with threshold 2 stores 3 in the second byte, 0x300; another of that
    // format with threshold 4 gives 5 and changes nothing. The added one keeps 0 free for "no
    // file", and 32 bits hold four formats.
    const unsigned shift = 8 * static_cast<unsigned>(file->lineFormat());
    const std::uint32_t noted = (levels >> shift) & 0xFF;
    const auto level = static_cast<std::uint32_t>(file->level()) + 1;
    if (noted == 0 || level < noted) levels = (levels & ~(0xFFu << shift)) | (level << shift);
  }
  fileLineLevels_.store(levels, std::memory_order_relaxed);
}

std::exception_ptr NodeSinks::deliver(Record& record, NodeLogger& errors) {
  std::exception_ptr first;
  if (static_cast<LogLevel>(record.level) < Level::Warning) {
    NotedFailures failures(first, errors);
    if (filesOnly_.deliver(record, failures)) return first;
  }
  record.time = spdlog::log_clock::now();
  // A file added meanwhile makes its line under the lock instead.
  RecordLines lines;
  const std::uint32_t levels = fileLineLevels_.load(std::memory_order_relaxed);
  for (std::size_t format = 0; format < recordFormatCount; ++format) {
    const std::uint32_t noted = (levels >> (8 * format)) & 0xFF;
    if (noted != 0 && static_cast<std::uint32_t>(record.level) + 1 >= noted)
      static_cast<void>(lines.in(static_cast<RecordFormat>(format), record));
  }
  record.lines = &lines;
  // Only warnings and worse are written out before the call returns; their
  // write-outs wait until the lock is released (FileCommits.h).
  const bool urgent = static_cast<LogLevel>(record.level) >= Level::Warning;
  // Declared ahead of the lock, so on the meta path too the lock is released before commits is
  // destroyed.
  std::optional<FileCommits> commits;
  if (urgent) commits.emplace();
  std::unique_lock<BriefMutex> lock(mutex_);
  for (const SinkPtr& sink : sinks_) {
    if (!sink->should_log(record.level)) continue;
    try {
      sink->log(record);
    } catch (...) {
      noteSinkFailure(first, errors);
    }
  }
  if (static_cast<LogLevel>(record.level) <= Level::Critical) {
    lock.unlock();
    if (urgent) commits->complete([&] { noteSinkFailure(first, errors); });
    return first;
  }
  for (const SinkPtr& sink : sinks_) {
    try {
      sink->flush();
    } catch (...) {
      noteSinkFailure(first, errors);
    }
  }
  return first;
}

}  // namespace QuorvixLog
