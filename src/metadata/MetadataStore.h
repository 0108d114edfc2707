// The process-wide store of metadata records. Setting a record logs it at once
// as a meta line and keeps it, so that every newly opened output file can
// start with all records in force (headerText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/Lasting.h"
#include "metadata/MetadataRecord.h"
#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

class MetadataStore {
 public:
  // Logs the record's meta line through its logger (the logger's level filter
  // applies), then stores it, replacing a record of the same identity in its
  // place, or appending it. The caller holds the record's logger alive.
  // Costs the same however many records there are: an index finds the record
  // to replace, and the records of loggers that died are dropped as the
  // store grows (amortised), so it holds at most about twice the living ones.
  void addRecord(MetadataRecord record);

  // Forgets the name of threadId, if any; logs nothing.
  void removeThreadName(std::uint64_t threadId);

  // The stored name of threadId, copied into name; false when it has none.
  bool threadName(std::uint64_t threadId, std::string& name) const;

  // Every stored record of a living logger, in store order, as a complete meta
  // record in the given format, stamped with the current time and thread and
  // named with the logger's own (short) name. Empty for an empty store.
  std::string headerText(RecordFormat format = RecordFormat::Text) const;

  // Records held, dead loggers' not yet dropped included (for tests).
  std::size_t recordCount() const;

  MetadataStore(const MetadataStore&) = delete;
  MetadataStore& operator=(const MetadataStore&) = delete;

 private:
  friend class Lasting<MetadataStore>;
  MetadataStore() = default;

  using Records = std::list<MetadataRecord>;
  // Drops the records of dead loggers; mutex_ held.
  void dropDeadRecords();
  // Hands the thread names to the formatters (ThreadNames.h); mutex_ held.
  void publishThreadNamesLocked() const;

  // Always the last lock taken: nothing is logged while it is held.
  mutable std::mutex mutex_;
  Records records_;  // in first-insertion order
  std::unordered_map<RecordIdentity, Records::iterator, RecordIdentityHash> index_;
  std::size_t liveAfterLastDrop_ = 0;
};

// The process's one store, made on first use (thread-safe); lives until the
// process is gone or the library is unloaded.
MetadataStore& metadataStore();

}  // namespace QuorvixLog
