#include "tree/FileSinks.h"

#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/Lasting.h"
#include "files/LogFileSink.h"
#include "platform/Files.h"
#include "tree/SpdlogLevel.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

struct FileSinkCache {
  std::mutex mutex;
  std::unordered_map<std::filesystem::path::string_type, std::weak_ptr<spdlog::sinks::sink>> entries;
};

// Keyed like the writers underneath: every spelling of one file is one sink.
// The cache mutex stays held while the sink opens its file and writes the
// header, so that two requests for one file open it only once. (Their files
// are written out at process exit by the file writer's exit hook.)
template <typename MakeSink>
SinkPtr cachedSink(FileSinkCache& cache, std::string_view filename, MakeSink makeSink) {
  const auto key = Platform::fileKey(Platform::pathFromNarrow(filename));
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto& entry = cache.entries[key];
  if (auto living = entry.lock()) return living;
  SinkPtr sink = makeSink(filename);
  entry = sink;
  return sink;
}

// Read at every open: tests install the hooks after the first file.
std::string outputFileHeaderText() {
  const auto header = treeHooks().outputFileHeader;
  return header == nullptr ? std::string() : header();
}

Files::RotationPolicy rotationPolicy(std::uint64_t maxSize, std::uint64_t maxFiles, bool rotateOnOpen) {
  return Files::RotationPolicy{maxSize, maxFiles, rotateOnOpen};
}

SinkPtr makeFileSink(std::string_view filename, const std::optional<Files::RotationPolicy>& rotation,
                     Files::HeaderSource header) {
  return std::make_shared<Files::LogFileSink>(filename, rotation, header);
}

SinkPtr makeImportant(SinkPtr sink) {
  sink->set_level(spdlogLevel(Level::Warning));
  return sink;
}

}  // namespace

SinkPtr getFileSink(std::string_view filename) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [](std::string_view name) {
    return makeFileSink(name, std::nullopt, outputFileHeaderText);
  });
}

SinkPtr getRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                            bool rotateOnOpen) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [&](std::string_view name) {
    return makeFileSink(name, rotationPolicy(maxSize, maxFiles, rotateOnOpen), outputFileHeaderText);
  });
}

SinkPtr getImportantFileSink(std::string_view filename) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename,
                    [](std::string_view name) { return makeImportant(makeFileSink(name, std::nullopt, nullptr)); });
}

SinkPtr getImportantRotatingFileSink(std::string_view filename, std::uint64_t maxSize, std::uint64_t maxFiles,
                                     bool rotateOnOpen) {
  static Lasting<FileSinkCache> cache;
  return cachedSink(*cache, filename, [&](std::string_view name) {
    return makeImportant(makeFileSink(name, rotationPolicy(maxSize, maxFiles, rotateOnOpen), nullptr));
  });
}

}  // namespace QuorvixLog
