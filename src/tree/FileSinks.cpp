#include "tree/FileSinks.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include "platform/FileAccess.h"
#include "tree/SpdlogLevel.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

struct FileSinkCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::weak_ptr<spdlog::sinks::sink>> entries;
};

// A folder that cannot be made makes the open fail, and the sink reports
// that failure with the file's name.
void makeParentFoldersIfPossible(const std::filesystem::path& path) {
  try {
    Platform::createParentDirectories(path);
  } catch (const std::filesystem::filesystem_error&) {
  }
}

// The cache mutex stays held while the sink opens its file and runs the
// after-open handler, so that two requests for one name open it only once.
template <typename MakeSink>
SinkPtr cachedSink(FileSinkCache& cache, std::string_view filename, MakeSink makeSink) {
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto& entry = cache.entries[std::string(filename)];
  if (auto living = entry.lock()) return living;
  // The name reaches the system as a path (wide on Windows), in the form that
  // opens whatever its length, with its folders made beforehand: spdlog's own
  // folder making cannot take extended-length paths apart.
  const std::filesystem::path path = Platform::extendedLengthPath(Platform::pathFromNarrow(filename));
  makeParentFoldersIfPossible(path);
  SinkPtr sink = makeSink(path.native());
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

std::size_t rotatingSizeArgument(std::uint64_t value) {
  // Saturates where size_t is narrower (never on 64-bit targets); the rotating
  // sink refuses file counts above 200000 by itself.
  if (value > std::numeric_limits<std::size_t>::max()) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(value);
}

void makeImportant(spdlog::sinks::sink& sink) { sink.set_level(spdlogLevel(Level::Warning)); }

}  // namespace

SinkPtr getFileSink(std::string_view filename) {
  static FileSinkCache cache;
  return cachedSink(cache, filename, [](const spdlog::filename_t& name) {
    return std::make_shared<spdlog::sinks::basic_file_sink_mt>(name, false, outputFileHandlers());
  });
}

SinkPtr getRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                            bool rotateOnOpen) {
  static FileSinkCache cache;
  return cachedSink(cache, filename, [&](const spdlog::filename_t& name) {
    return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(name, rotatingSizeArgument(maxSize),
                                                                  rotatingSizeArgument(maxFiles), rotateOnOpen,
                                                                  outputFileHandlers());
  });
}

SinkPtr getImportantFileSink(std::string_view filename) {
  static FileSinkCache cache;
  return cachedSink(cache, filename, [](const spdlog::filename_t& name) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(name, false);
    makeImportant(*sink);
    return sink;
  });
}

SinkPtr getImportantRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                                     bool rotateOnOpen) {
  static FileSinkCache cache;
  return cachedSink(cache, filename, [&](const spdlog::filename_t& name) {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(name, rotatingSizeArgument(maxSize),
                                                                       rotatingSizeArgument(maxFiles), rotateOnOpen);
    makeImportant(*sink);
    return sink;
  });
}

}  // namespace QuorvixLog
