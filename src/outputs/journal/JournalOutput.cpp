/*
 * Connects the generic remote sink to the journal's datagram socket. journalOutput checks the
 * target, then finds or makes the sink for it; the sink's sender calls the transport here to
 * connect, format and send. The transport keeps one socket, opened on demand and closed after a
 * failed send, so that the next connect opens a new one.
 */
#include "outputs/journal/JournalOutput.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "common/Lasting.h"
#include "outputs/journal/JournalFields.h"
#include "outputs/remote/RecordContext.h"
#include "outputs/remote/RemoteSink.h"
#include "outputs/remote/Transport.h"
#include "platform/Sockets.h"

namespace QuorvixLog {
namespace {

constexpr std::size_t journalNamespaceMax = 64;

std::string journalSocketPath(const std::string& journalNamespace) {
  if (journalNamespace.empty()) return "/run/systemd/journal/socket";
  return "/run/systemd/journal." + journalNamespace + "/socket";
}

class JournalTransport final : public Remote::Transport {
 public:
  JournalTransport(std::string journalNamespace, std::string identifier)
      : journalNamespace_(std::move(journalNamespace)),
        path_(journalSocketPath(journalNamespace_)),
        identifier_(std::move(identifier)) {}

  std::string describe() const override {
    return journalNamespace_.empty() ? std::string("the journal") : "the journal namespace " + journalNamespace_;
  }
  // On a failed connect or send the sender therefore drops the unsent rest of the batch instead of
  // trying it again, and its report says so.
  bool keepsRecordsWhileAway() const override { return false; }

  bool connect(std::string& failure) override {
    // A socket that is still open is kept; only one that disconnect() closed, or that was never
    // opened, is connected anew.
    if (!socket_.valid()) socket_ = Platform::connectUnixDatagram(path_, failure);
    return socket_.valid();
  }

  // Returns how many messages from first on are finished with, the refused ones included, because
  // the sender moves on by this number and counts done minus refused as delivered. Three messages
  // of which the second fits neither way give 3 with refused raised by 1: two delivered, one
  // dropped.
  std::size_t send(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                   std::size_t& refused, std::string& failure) override {
    std::size_t done = 0;
    for (std::size_t i = first; i < messages.size(); ++i) {
      const std::string& message = messages[i];
      Platform::SendResult result = Platform::sendDatagram(socket_, message.data(), message.size(), deadline, failure);
      if (result == Platform::SendResult::TooLarge) {
        result = Platform::sendThroughMemoryFile(socket_, message.data(), message.size(), failure);
        if (result == Platform::SendResult::TooLarge) {
          // No memory file for it: this record is lost, the journal is there.
          ++refused;
          ++done;
          continue;
        }
      }
      // The message at i stays uncounted. Unless a stop is under way, the sender then takes the
      // journal for unavailable.
      if (result == Platform::SendResult::TimedOut) break;
      if (result == Platform::SendResult::Failed) {
        disconnect();
        break;
      }
      ++done;
    }
    return done;
  }

  void disconnect() noexcept override { socket_.close(); }
  void forgetInheritedConnection() noexcept override { socket_.closeInheritedCopy(); }

  std::string format(const Record& record) override { return journalFields(record, identifier_); }

  std::string notice(std::string_view text) const override {
    std::string payload;
    appendJournalField(payload, "MESSAGE", text);
    appendJournalField(payload, "PRIORITY", "4");
    appendJournalField(payload, "SYSLOG_IDENTIFIER", identifier_);
    return payload;
  }

 private:
  const std::string journalNamespace_;
  const std::string path_;
  const std::string identifier_;
  Platform::Socket socket_;
};

struct JournalOutputCache {
  std::mutex mutex;
  // Weak, so the cache keeps no sink alive; an entry whose sink has ended is filled again by the
  // next request for it.
  std::map<std::pair<std::string, std::string>, std::weak_ptr<Remote::RemoteSink>> sinks;
};

}  // namespace

std::string journalNamespaceRefusal(const std::string& journalNamespace) {
  if (journalNamespace.size() > journalNamespaceMax)
    return "a journal namespace has at most " + std::to_string(journalNamespaceMax) + " characters";
  for (const char c : journalNamespace) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!allowed) return "a journal namespace consists of letters, digits, '_', '-' and '.'";
  }
  return {};
}

SinkPtr journalOutput(const JournalTarget& target) {
  const std::string refusal = journalNamespaceRefusal(target.journalNamespace);
  // Refused before anything is made, since the namespace becomes part of the socket's path and
  // must not bring a "/" into it.
  if (!refusal.empty()) throw std::invalid_argument(refusal);
  const std::string identifier = target.identifier.empty() ? Remote::programName() : target.identifier;
  static Lasting<JournalOutputCache> cache;
  std::lock_guard<std::mutex> lock(cache->mutex);
  // The key holds the identifier after the default is filled in, so an empty one and the program's
  // name given outright share a sink. The lock spans lookup and creation; otherwise two threads
  // asking at once could each make one.
  auto& slot = cache->sinks[{target.journalNamespace, identifier}];
  if (auto living = slot.lock()) return living;
  auto sink =
      std::make_shared<Remote::RemoteSink>(std::make_unique<JournalTransport>(target.journalNamespace, identifier));
  slot = sink;
  return sink;
}

}  // namespace QuorvixLog
