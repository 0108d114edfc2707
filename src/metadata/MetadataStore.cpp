/*
 * Keeps the records in a list, for their order, and in a hash index that finds a record by
 * identity. Index keys are views into the list's elements and index values are iterators to them,
 * which works because list elements never move. Both containers change together under mutex_, and
 * an index entry is erased before its record. Each change to a thread name also publishes the
 * whole set of names anew.
 */
#include "metadata/MetadataStore.h"

#include <iterator>
#include <memory>
#include <variant>

#include <spdlog/details/log_msg.h>

#include "common/Lasting.h"
#include "common/LogLevels.h"
#include "outputs/Record.h"
#include "outputs/format/RecordFormatter.h"
#include "outputs/format/ThreadNames.h"

namespace QuorvixLog {

MetadataStore& metadataStore() {
  static Lasting<MetadataStore> store;
  return *store;
}

void MetadataStore::addRecord(MetadataRecord record) {
  const std::string text = recordText(record);
  // The owning pointer ends with this statement, before mutex_ is taken.
  if (const LoggerNode::Ptr logger = emittingLogger(record)) logger->logMessage(Level::Meta, text);

  std::lock_guard<std::mutex> lock(mutex_);
  // The first sweep comes once 64 records are held. If 10 of them survive, the next comes at 2 *
  // 10 + 64 = 84.
  if (records_.size() >= 2 * liveAfterLastDrop_ + 64) dropDeadRecords();
  const auto found = index_.find(identityOf(record));
  if (found != index_.end()) {
    if (isLiveRecord(*found->second)) {
      replaceValue(*found->second, std::move(record));
      if (std::holds_alternative<ThreadNameRecord>(*found->second)) publishThreadNamesLocked();
      return;
    }
    // A dead logger's record at the new logger's address: it goes, and the
    // new record is appended like any other first one.
    const Records::iterator dead = found->second;
    // The index entry goes first, since its key views text in the record erased next.
    index_.erase(found);
    records_.erase(dead);
  }
  records_.push_back(std::move(record));
  const Records::iterator added = std::prev(records_.end());
  // A record without an index entry could never be found for replacement, so a failed insertion
  // takes the record out again.
  try {
    index_.emplace(identityOf(*added), added);
  } catch (...) {
    records_.erase(added);
    throw;
  }
  if (std::holds_alternative<ThreadNameRecord>(*added)) publishThreadNamesLocked();
}

void MetadataStore::publishThreadNamesLocked() const {
  // Builds a new map on each change instead of altering the one already published.
  auto names = std::make_shared<ThreadNameMap>();
  for (const MetadataRecord& record : records_) {
    if (const auto* named = std::get_if<ThreadNameRecord>(&record)) (*names)[named->threadId] = named->name;
  }
  publishThreadNames(std::move(names));
}

// Needs no publishing of names afterwards, because thread name records always count as live.
void MetadataStore::dropDeadRecords() {
  for (auto record = records_.begin(); record != records_.end();) {
    if (isLiveRecord(*record)) {
      ++record;
      continue;
    }
    index_.erase(identityOf(*record));
    record = records_.erase(record);
  }
  liveAfterLastDrop_ = records_.size();
}

void MetadataStore::removeThreadName(std::uint64_t threadId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The empty name does not matter: a thread name's identity is only its kind and thread id.
  const auto named = index_.find(identityOf(ThreadNameRecord{threadId, std::string()}));
  if (named == index_.end()) return;
  const Records::iterator record = named->second;
  index_.erase(named);
  records_.erase(record);
  publishThreadNamesLocked();
}

bool MetadataStore::threadName(std::uint64_t threadId, std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto named = index_.find(identityOf(ThreadNameRecord{threadId, std::string()}));
  if (named == index_.end()) return false;
  name = std::get<ThreadNameRecord>(*named->second).name;
  return true;
}

std::size_t MetadataStore::recordCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

std::string MetadataStore::headerText(RecordFormat format) const {
  std::string header;
  std::lock_guard<std::mutex> lock(mutex_);
  if (records_.empty()) return header;

  RecordFormatter formatter(format);
  spdlog::memory_buf_t line;
  for (const MetadataRecord& record : records_) {
    const std::string* loggerName = headerLoggerName(record);
    // Records of dead loggers stay in the list until the next sweep, so they are skipped here.
    if (loggerName == nullptr) continue;
    const std::string text = recordText(record);
    // log_msg stamps the current time and the rendering thread.
    const Record message(spdlog::string_view_t(loggerName->data(), loggerName->size()),
                         static_cast<spdlog::level::level_enum>(Level::Meta),
                         spdlog::string_view_t(text.data(), text.size()));
    // The buffer is reused for each record; without clearing it, earlier lines would be repeated
    // in the header.
    line.clear();
    formatter.format(message, line);
    header.append(line.data(), line.size());
  }
  return header;
}

}  // namespace QuorvixLog
