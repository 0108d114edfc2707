// The three kinds of metadata record, their texts and identities.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "tree/LoggerNode.h"

namespace QuorvixLog {

// A record of a logger refers to it weakly, so that the store never keeps a
// logger alive. Its own name (which never changes) is copied in, so that a
// header can be rendered without ever owning the logger: owning it there could
// make the header the last owner, and destroying a logger under the store's
// lock would take locks in the wrong order.
struct LoggerReference {
  explicit LoggerReference(const LoggerNode::Ptr& logger);

  bool isAlive() const noexcept { return !logger.expired(); }

  std::weak_ptr<LoggerNode> logger;
  // The address the logger had: with the kind and the key it finds a record
  // in the store's index. Once the logger is gone another may take the same
  // address, so a match counts only while the stored record's logger lives.
  const void* address;
  std::string ownName;
};

struct UserMetadataRecord {
  LoggerReference logger;
  std::string key;
  std::string value;
};

struct DisplayNameRecord {
  LoggerReference logger;
  std::string displayName;
};

struct ThreadNameRecord {
  std::uint64_t threadId;
  std::string name;
};

using MetadataRecord = std::variant<UserMetadataRecord, DisplayNameRecord, ThreadNameRecord>;

// The message text of the record's meta line.
std::string recordText(const MetadataRecord& record);

// What the store's index knows of a record: kind, logger address or thread
// id, and key (a view into the record). Equal for records that replace each
// other (same kind; same living logger and byte-equal key, same logger, or
// same thread id), and for the record of a dead logger and one of a new logger at the
// same address (see LoggerReference::address).
struct RecordIdentity {
  std::size_t kind;
  const void* logger;
  std::uint64_t threadId;
  std::string_view key;
  bool operator==(const RecordIdentity& other) const noexcept {
    return kind == other.kind && logger == other.logger && threadId == other.threadId && key == other.key;
  }
};
struct RecordIdentityHash {
  std::size_t operator()(const RecordIdentity& identity) const noexcept;
};
RecordIdentity identityOf(const MetadataRecord& record) noexcept;

// Whether the record can still be written: its logger lives (thread names
// always can).
bool isLiveRecord(const MetadataRecord& record) noexcept;

// Puts incoming's value (value, display name or thread name) and logger
// reference into stored, which has the same identity; stored's key and its
// place stay.
void replaceValue(MetadataRecord& stored, MetadataRecord&& incoming) noexcept;

// The logger whose live line carries the record: its own logger, or the root
// for thread names. Empty for a logger that no longer exists.
LoggerNode::Ptr emittingLogger(const MetadataRecord& record);

// The name field of the record's header line (the root's, empty, for thread
// names), or nothing when its logger no longer exists.
const std::string* headerLoggerName(const MetadataRecord& record) noexcept;

}  // namespace QuorvixLog
