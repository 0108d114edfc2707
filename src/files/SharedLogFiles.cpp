/*
 * Finds or makes the writer of a file through a map of weak pointers, so the map keeps no file
 * open: the callers' shared pointers do.
 */
#include "files/SharedLogFiles.h"

#include <map>
#include <mutex>
#include <string>

#include "common/Lasting.h"
#include "platform/Files.h"

namespace QuorvixLog::Files {
namespace {

struct SharedLogFileCache {
  std::mutex mutex;
  std::map<std::filesystem::path::string_type, std::weak_ptr<LogFile>> entries;
};

}  // namespace

std::shared_ptr<LogFile> sharedLogFile(std::string_view name, const std::optional<RotationPolicy>& rotation,
                                       HeaderSource header) {
  if (rotation) checkRotationPolicy(*rotation);
  const std::filesystem::path path = Platform::absolutePath(Platform::pathFromNarrow(name));
  const auto key = Platform::fileKey(path);
  static Lasting<SharedLogFileCache> cache;
  // Held while a new file opens, so two requests for one key cannot both make a writer.
  std::lock_guard<std::mutex> lock(cache->mutex);
  // A constructor that throws leaves an empty entry here, and the next request tries again.
  auto& entry = cache->entries[key];
  if (auto living = entry.lock()) {
    if (header != nullptr) living->addHeaderUser(header);
    return living;
  }
  auto file = std::make_shared<LogFile>(std::string(name), path, rotation, header);
  entry = file;
  return file;
}

}  // namespace QuorvixLog::Files
