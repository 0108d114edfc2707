#include "metadata/MetadataStore.h"

#include <algorithm>

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>

#include "common/LogLevels.h"
#include "common/Lasting.h"
#include "tree/DefaultFormatter.h"

namespace QuorvixLog {

MetadataStore& MetadataStore::instance() {
  static Lasting<MetadataStore> store;
  return *store;
}

void MetadataStore::addRecord(MetadataRecord record) {
  const std::string text = recordText(record);
  if (const LoggerImpl::Ptr logger = emittingLogger(record)) logger->logMessage(Level::Meta, text);

  std::lock_guard<std::mutex> lock(mutex_);
  const auto same = std::find_if(records_.begin(), records_.end(),
                                 [&](const MetadataRecord& stored) { return hasSameIdentity(stored, record); });
  if (same != records_.end()) {
    *same = std::move(record);
  } else {
    records_.push_back(std::move(record));
  }
}

void MetadataStore::removeThreadName(std::uint64_t threadId) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto named = std::find_if(records_.begin(), records_.end(), [&](const MetadataRecord& stored) {
    const auto* thread = std::get_if<ThreadNameRecord>(&stored);
    return thread != nullptr && thread->threadId == threadId;
  });
  if (named != records_.end()) records_.erase(named);
}

std::string MetadataStore::headerText() const {
  std::string header;
  std::lock_guard<std::mutex> lock(mutex_);
  if (records_.empty()) return header;

  const auto formatter = makeDefaultFormatter();
  spdlog::memory_buf_t line;
  for (const MetadataRecord& record : records_) {
    const std::string* loggerName = headerLoggerName(record);
    if (loggerName == nullptr) continue;
    const std::string text = recordText(record);
    // log_msg stamps the current time and the rendering thread.
    const spdlog::details::log_msg message(spdlog::string_view_t(loggerName->data(), loggerName->size()),
                                           static_cast<spdlog::level::level_enum>(Level::Meta),
                                           spdlog::string_view_t(text.data(), text.size()));
    line.clear();
    formatter->format(message, line);
    header.append(line.data(), line.size());
  }
  return header;
}

}  // namespace QuorvixLog
