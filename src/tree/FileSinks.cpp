#include "tree/FileSinks.h"

#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include "common/Lasting.h"
#include "common/RotationLimits.h"
#include "platform/ExitFlush.h"
#include "tree/SpdlogLevel.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

struct FileSinkCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<spdlog::sinks::sink>> entries;
};

// The cache mutex stays held while the sink opens its file and runs the
// after-open handler, so that two requests for one name open it only once.
// Every sink made here is flushed when the process exits.
template <typename MakeSink>
SinkPtr cachedSink(FileSinkCache& cache, std::string_view filename, MakeSink makeSink) {
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto& entry = cache.entries[std::string(filename)];
  if (auto living = entry.lock()) return living;
  SinkPtr sink = makeSink(std::string(filename));
  Platform::flushAtExit(sink);
  entry = sink;
  return sink;
}

spdlog::file_event_handlers outputFileHandlers() {
  spdlog::file_event_handlers handlers;
  handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
    const auto header = treeHooks().outputFileHeader;
    if (header == nullptr) return;
    const std::string text = header();
    // A failed write shows up as the stream's error at the next flush.
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), file);
  };
  return handlers;
}

// Our limits, before spdlog's own, so that the checker can state them.
void refuseRotationOutsideLimits(std::uint64_t maxSize, std::uint64_t maxFiles) {
  if (const char* refusal = rotationRefusal(maxSize, maxFiles)) throw spdlog::spdlog_ex(refusal);
}

std::size_t rotatingSizeArgument(std::uint64_t value) {
  // Saturates where size_t is narrower (never on 64-bit targets), after the
  // limits are checked.
  if (value > std::numeric_limits<std::size_t>::max()) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

void makeImportant(spdlog::sinks::sink& sink) { sink.set_level(spdlogLevel(Level::Warning)); }

}  // namespace

SinkPtr getFileSink(std::string_view filename) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [](const std::string& name) {
    return std::make_shared<spdlog::sinks::basic_file_sink_mt>(name, false, outputFileHandlers());
  });
}

SinkPtr getRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                            bool rotateOnOpen) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [&](const std::string& name) {
    refuseRotationOutsideLimits(maxSize, maxFiles);
    return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(name, rotatingSizeArgument(maxSize),
                                                                  rotatingSizeArgument(maxFiles), rotateOnOpen,
                                                                  outputFileHandlers());
  });
}

SinkPtr getImportantFileSink(std::string_view filename) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [](const std::string& name) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(name, false);
    makeImportant(*sink);
    return sink;
  });
}

SinkPtr getImportantRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                                     bool rotateOnOpen) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [&](const std::string& name) {
    refuseRotationOutsideLimits(maxSize, maxFiles);
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(name, rotatingSizeArgument(maxSize),
                                                                       rotatingSizeArgument(maxFiles), rotateOnOpen);
    makeImportant(*sink);
    return sink;
  });
}

}  // namespace QuorvixLog
