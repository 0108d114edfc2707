/*
 * Turns a metadata record into what the store needs: its message text, the logger that emits it,
 * its header name and its identity for the index. Each function visits the variant and handles the
 * three kinds separately; thread names stand apart, as they belong to no logger and use the root
 * instead. Identities hold views into their record, so replaceValue must leave the stored key
 * alone.
 */
#include "metadata/MetadataRecord.h"

#include <fmt/format.h>

#include "common/Lasting.h"

namespace QuorvixLog {
namespace {

// The root's own name is empty.
const std::string& rootOwnName() {
  // headerLoggerName returns a pointer to this string, so it has to outlive the call.
  static Lasting<const std::string> name;
  return *name;
}

// Joins several lambdas into one callable, from which std::visit picks by the record's type. A new
// kind of record fails to compile in each visit here until it gets its own lambda.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// Reads the name through loggerPtr, which must not be null. The raw address is kept apart because
// an expired weak_ptr no longer yields it.
LoggerReference::LoggerReference(const LoggerNode::Ptr& loggerPtr)
    : logger(loggerPtr), address(loggerPtr.get()), ownName(loggerPtr->name()) {}

// Thread 7 named "worker" gives "QuorvixLog.ThreadName:7:worker".
std::string recordText(const MetadataRecord& record) {
  return std::visit(
      Overloaded{
          [](const UserMetadataRecord& r) { return fmt::format("{}:{}", r.key, r.value); },
          [](const DisplayNameRecord& r) {
            return fmt::format("{}:{}", "QuorvixLog.LoggerDisplayName", r.displayName);
          },
          [](const ThreadNameRecord& r) { return fmt::format("{}:{}:{}", "QuorvixLog.ThreadName", r.threadId, r.name); },
      },
      record);
}

// The result owns the logger while it is held, so the caller must let go of it before taking the
// store's lock.
LoggerNode::Ptr emittingLogger(const MetadataRecord& record) {
  return std::visit(Overloaded{
                        [](const UserMetadataRecord& r) { return r.logger.logger.lock(); },
                        [](const DisplayNameRecord& r) { return r.logger.logger.lock(); },
                        [](const ThreadNameRecord&) { return getRootLogger(); },
                    },
                    record);
}

// The pointer leads into the record itself and holds only while the record is neither changed nor
// destroyed.
const std::string* headerLoggerName(const MetadataRecord& record) noexcept {
  return std::visit(Overloaded{
                        [](const UserMetadataRecord& r) { return r.logger.isAlive() ? &r.logger.ownName : nullptr; },
                        [](const DisplayNameRecord& r) { return r.logger.isAlive() ? &r.logger.ownName : nullptr; },
                        [](const ThreadNameRecord&) { return &rootOwnName(); },
                    },
                    record);
}

// Mixes the same four fields that operator== compares, so equal identities hash alike. The kind
// goes in last: a user record with an empty key (kind 0) and the display name (kind 1) of one
// logger differ in the lowest bit.
std::size_t RecordIdentityHash::operator()(const RecordIdentity& identity) const noexcept {
  std::size_t hash = std::hash<std::string_view>()(identity.key);
  hash ^= std::hash<const void*>()(identity.logger) + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
  hash ^= std::hash<std::uint64_t>()(identity.threadId) + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
  return hash ^ identity.kind;
}

// The kind is the variant's index, so thread 7 gives {2, nullptr, 7, empty}. A user record's
// identity must not outlive the record, whose key it views.
RecordIdentity identityOf(const MetadataRecord& record) noexcept {
  return std::visit(Overloaded{
                        [&](const UserMetadataRecord& r) {
                          return RecordIdentity{record.index(), r.logger.address, 0, r.key};
                        },
                        [&](const DisplayNameRecord& r) {
                          return RecordIdentity{record.index(), r.logger.address, 0, {}};
                        },
                        [&](const ThreadNameRecord& r) {
                          return RecordIdentity{record.index(), nullptr, r.threadId, {}};
                        },
                    },
                    record);
}

bool isLiveRecord(const MetadataRecord& record) noexcept { return headerLoggerName(record) != nullptr; }

// Both records must be of the same kind: std::get would throw otherwise, and noexcept turns that
// into termination.
void replaceValue(MetadataRecord& stored, MetadataRecord&& incoming) noexcept {
  std::visit(Overloaded{
                 [&](UserMetadataRecord& s) {
                   auto& i = std::get<UserMetadataRecord>(incoming);
                   s.logger.logger = std::move(i.logger.logger);
                   s.value = std::move(i.value);
                 },
                 [&](DisplayNameRecord& s) {
                   auto& i = std::get<DisplayNameRecord>(incoming);
                   s.logger.logger = std::move(i.logger.logger);
                   s.displayName = std::move(i.displayName);
                 },
                 [&](ThreadNameRecord& s) { s.name = std::move(std::get<ThreadNameRecord>(incoming).name); },
             },
             stored);
}

}  // namespace QuorvixLog
