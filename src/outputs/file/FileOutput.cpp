#include "outputs/file/FileOutput.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/common.h>

#include "common/Lasting.h"
#include "common/SpdlogLevel.h"
#include "outputs/file/LogFileSink.h"
#include "platform/Files.h"

namespace QuorvixLog {
namespace {

struct FileOutputEntry {
  std::weak_ptr<Files::LogFile> writer;
  // The format of every line of the file while its writer lives.
  RecordFormat format = RecordFormat::Text;
  // Indexed by fileOutputKind.
  std::array<std::weak_ptr<LogFileSink>, 4> sinks;
};

// Entries stay when their file closes: a later open of the name finds its
// slots empty. (The files are written out at process exit by the writer's
// own exit hook.)
struct FileOutputCache {
  std::mutex mutex;
  std::map<std::filesystem::path::string_type, FileOutputEntry> entries;
};

std::size_t fileOutputKind(FileRole role, bool rotating) {
  return (role == FileRole::ImportantFile ? 2u : 0u) + (rotating ? 1u : 0u);
}

// The writer of the entry's file with header as one of its header users.
std::shared_ptr<Files::LogFile> headedWriter(FileOutputEntry& entry, std::string_view name,
                                             const std::filesystem::path& path, const std::optional<Rotation>& rotation,
                                             HeaderSource header) {
  if (auto living = entry.writer.lock()) {
    if (header != nullptr) living->addHeaderUser(header);
    return living;
  }
  auto writer = std::make_shared<Files::LogFile>(std::string(name), path, rotation, header);
  entry.writer = writer;
  return writer;
}

}  // namespace

SinkPtr fileOutput(FileRole role, std::string_view name, const std::optional<Rotation>& rotation, HeaderSource header,
                   RecordFormat format) {
  if (role == FileRole::ImportantFile) header = nullptr;
  const std::filesystem::path path = Platform::absolutePath(Platform::pathFromNarrow(name));
  const auto key = Platform::fileKey(path);
  static Lasting<FileOutputCache> cache;
  std::lock_guard<std::mutex> lock(cache->mutex);
  FileOutputEntry& entry = cache->entries[key];
  if (!entry.writer.expired() && entry.format != format) {
    throw spdlog::spdlog_ex("Log file \"" + std::string(name) + "\" is open in the " +
                            std::string(recordFormatName(entry.format)) + " format and cannot be written in the " +
                            std::string(recordFormatName(format)) + " format");
  }
  auto& slot = entry.sinks[fileOutputKind(role, rotation.has_value())];
  if (auto living = slot.lock()) return living;
  if (rotation) {
    if (const char* refusal = rotation->refusal()) throw spdlog::spdlog_ex(refusal);
  }
  entry.format = format;
  auto writer = headedWriter(entry, name, path, rotation, header);
  std::shared_ptr<LogFileSink> sink;
  try {
    sink = std::make_shared<LogFileSink>(writer, format, header);
  } catch (...) {
    if (header != nullptr) writer->removeHeaderUser();
    throw;
  }
  if (role == FileRole::ImportantFile) sink->set_level(spdlogLevel(Level::Warning));
  slot = sink;
  return sink;
}

}  // namespace QuorvixLog
