/*
 * Carries syslog messages to a collector, as length-prefixed frames on a TCP stream or as single
 * datagrams, and hands out one shared sink per distinct target. syslogOutput finds a living sink
 * or makes one around a new SyslogTransport. The transport then connects, formats and sends for
 * its sender, with the target's kind choosing the path. Both send paths return how many messages
 * are done with, counted from first, and close the socket when the connection fails, so the next
 * connect opens a new one.
 */
#include "outputs/syslog/SyslogOutput.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/Lasting.h"
#include "outputs/remote/RecordContext.h"
#include "outputs/remote/RemoteSink.h"
#include "outputs/remote/Transport.h"
#include "outputs/syslog/SyslogMessage.h"
#include "platform/Sockets.h"

namespace QuorvixLog {
namespace {

// Frames gathered into one write of a stream.
constexpr std::size_t streamWriteSize = 256 * 1024;
// Bounds one attempt at an internet target; the Unix socket call is given no deadline.
constexpr std::chrono::seconds connectTime{2};

class SyslogTransport final : public Remote::Transport {
 public:
  SyslogTransport(const SyslogTarget& target, const std::string& appName, std::size_t maxSize)
      : target_(target), text_(target.text()), formatter_(target.facility, appName, maxSize) {}

  std::string describe() const override { return "the syslog collector " + text_; }
  bool keepsRecordsWhileAway() const override { return true; }

  bool connect(std::string& failure) override {
    if (socket_.valid()) return true;
    if (target_.kind == SyslogTransportKind::Unix) {
      socket_ = Platform::connectUnixDatagram(target_.path, failure);
    } else {
      socket_ = Platform::connectInternet(target_.host, target_.port, target_.kind == SyslogTransportKind::Tcp,
                                          std::chrono::steady_clock::now() + connectTime, failure);
    }
    return socket_.valid();
  }

  std::size_t send(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                   std::size_t& refused, std::string& failure) override {
    // The stream path does not take refused: frames have no size limit here, so none is turned
    // down for good.
    return target_.kind == SyslogTransportKind::Tcp ? sendFrames(messages, first, deadline, failure)
                                                    : sendDatagrams(messages, first, deadline, refused, failure);
  }

  void disconnect() noexcept override { socket_.close(); }
  void forgetInheritedConnection() noexcept override { socket_.closeInheritedCopy(); }
  std::string format(const Record& record) override { return formatter_.format(record); }
  std::string notice(std::string_view text) const override { return formatter_.notice(text); }

 private:
  // "LENGTH SP MESSAGE" for each, gathered into writes of streamWriteSize.
  std::size_t sendFrames(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                         std::string& failure) {
    std::size_t done = 0;
    std::vector<std::size_t>& ends = ends_;
    while (first + done < messages.size()) {
      // Checked before each write, because the system can still accept bytes for a connection the
      // peer has closed, and those messages would count as delivered.
      if (Platform::streamClosedByPeer(socket_)) {
        failure = "the collector closed the connection";
        disconnect();
        return done;
      }
      buffer_.clear();
      ends.clear();
      for (std::size_t i = first + done; i < messages.size(); ++i) {
        // The test for an empty buffer lets a message larger than streamWriteSize go out alone;
        // without it nothing would be gathered and the loop would never get past that message.
        if (!buffer_.empty() && buffer_.size() + messages[i].size() > streamWriteSize) break;
        // The length is in bytes and leaves out the prefix: "hello" becomes "5 hello", which ends
        // at 7.
        buffer_.append(std::to_string(messages[i].size())).push_back(' ');
        buffer_.append(messages[i]);
        ends.push_back(buffer_.size());
      }
      std::size_t written = 0;
      const Platform::SendResult result =
          Platform::sendStream(socket_, buffer_.data(), buffer_.size(), deadline, written, failure);
      // Counts the frames that end at or before written: with ends 7 and 15, 10 bytes written make
      // one whole message and 15 make two.
      const std::size_t whole =
          static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), written) - ends.begin());
      done += whole;
      // A passed deadline closes the connection too. The rest of a half-written frame is not kept,
      // so a later call on the same stream would start a new frame in the middle of the old one.
      if (result == Platform::SendResult::Sent) continue;
      // A message written in part is lost with the connection: a collector
      // discards a frame that the end of the stream cuts.
      disconnect();
      return done;
    }
    return done;
  }

  std::size_t sendDatagrams(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                            std::size_t& refused, std::string& failure) {
    std::size_t done = 0;
    for (std::size_t i = first; i < messages.size(); ++i) {
      const Platform::SendResult result =
          Platform::sendDatagram(socket_, messages[i].data(), messages[i].size(), deadline, failure);
      // The message is not counted, so it is the next to be sent; the socket stays open, since a
      // datagram leaves no partial frame behind.
      if (result == Platform::SendResult::TimedOut) break;
      if (result == Platform::SendResult::Failed) {
        disconnect();
        break;
      }
      // A message that is too large counts as done as well, or it would hold up those behind it:
      // of three messages with the second too large, done is 3 and refused 1.
      if (result == Platform::SendResult::TooLarge) ++refused;
      ++done;
    }
    return done;
  }

  const SyslogTarget target_;
  const std::string text_;
  SyslogFormatter formatter_;
  Platform::Socket socket_;
  // Members, not locals: a forked child, without the sender's thread,
  // still reaches them.
  std::string buffer_;
  std::vector<std::size_t> ends_;  // where each framed message ends in buffer_
};

// The weak pointers let a sink go with its last user. Its key stays in the map, and the next
// request for that target fills the slot again.
struct SyslogOutputCache {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Remote::RemoteSink>> sinks;
};

}  // namespace

SinkPtr syslogOutput(const SyslogTarget& target) {
  const std::string appName = target.appName.empty() ? Remote::programName() : target.appName;
  // Uses the resolved name, so an empty appName and the program's own name given outright share a
  // sink, while another facility gets a separate one.
  const std::string key = target.text() + " " + std::to_string(target.facility) + " " + appName;
  static Lasting<SyslogOutputCache> cache;
  // Held over both search and creation, so two threads asking for the same target at once get the
  // same sink.
  std::lock_guard<std::mutex> lock(cache->mutex);
  auto& slot = cache->sinks[key];
  if (auto living = slot.lock()) return living;
  // 0 means no cut: a frame announces its own length, while a datagram has to hold the whole
  // message.
  const std::size_t maxSize = target.kind == SyslogTransportKind::Tcp ? 0 : syslogDatagramMax;
  auto sink = std::make_shared<Remote::RemoteSink>(std::make_unique<SyslogTransport>(target, appName, maxSize));
  slot = sink;
  return sink;
}

}  // namespace QuorvixLog
