#include "metadata/MetadataRecord.h"

#include <fmt/format.h>

#include "common/Lasting.h"

namespace QuorvixLog {
namespace {

// The root's own name is empty.
const std::string& rootOwnName() {
  static Lasting<const std::string> name;
  return *name;
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

LoggerReference::LoggerReference(const LoggerImpl::Ptr& loggerPtr) : logger(loggerPtr), ownName(loggerPtr->name()) {}

bool LoggerReference::refersToSameLogger(const LoggerReference& other) const noexcept {
  // Owner comparison needs no lock of the weak references; the control block
  // of a destroyed logger stays allocated while this record refers to it, so
  // it cannot be mistaken for a new logger's.
  return isAlive() && other.isAlive() && !logger.owner_before(other.logger) && !other.logger.owner_before(logger);
}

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

bool hasSameIdentity(const MetadataRecord& stored, const MetadataRecord& incoming) noexcept {
  if (stored.index() != incoming.index()) return false;
  return std::visit(
      Overloaded{
          [&](const UserMetadataRecord& s) {
            const auto& i = std::get<UserMetadataRecord>(incoming);
            return s.logger.refersToSameLogger(i.logger) && s.key == i.key;
          },
          [&](const DisplayNameRecord& s) {
            return s.logger.refersToSameLogger(std::get<DisplayNameRecord>(incoming).logger);
          },
          [&](const ThreadNameRecord& s) { return s.threadId == std::get<ThreadNameRecord>(incoming).threadId; },
      },
      stored);
}

LoggerImpl::Ptr emittingLogger(const MetadataRecord& record) {
  return std::visit(Overloaded{
                        [](const UserMetadataRecord& r) { return r.logger.logger.lock(); },
                        [](const DisplayNameRecord& r) { return r.logger.logger.lock(); },
                        [](const ThreadNameRecord&) { return getRootLogger(); },
                    },
                    record);
}

const std::string* headerLoggerName(const MetadataRecord& record) noexcept {
  return std::visit(Overloaded{
                        [](const UserMetadataRecord& r) { return r.logger.isAlive() ? &r.logger.ownName : nullptr; },
                        [](const DisplayNameRecord& r) { return r.logger.isAlive() ? &r.logger.ownName : nullptr; },
                        [](const ThreadNameRecord&) { return &rootOwnName(); },
                    },
                    record);
}

}  // namespace QuorvixLog
