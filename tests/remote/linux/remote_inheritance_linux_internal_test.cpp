// The remote outputs are inherited settings like the console: a child takes
// its parent's output, an own "off" overrides it, a clear inherits again,
// and loggers naming one target share one output. Seen at a UDP socket of
// the test on 127.0.0.1.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "outputs/syslog/SyslogOutput.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

class UdpReceiver {
 public:
  UdpReceiver() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~UdpReceiver() { ::close(fd_); }
  std::uint16_t port() const { return port_; }
  // The messages that arrive within timeout of each other.
  std::vector<std::string> messages(int timeoutMs = 500) {
    std::vector<std::string> got;
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, timeoutMs) <= 0) return got;
      char buffer[9000];
      const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
      if (size <= 0) return got;
      const std::string message(buffer, static_cast<std::size_t>(size));
      got.push_back(message.substr(message.find("\xEF\xBB\xBF") + 3));
    }
  }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

TEST(RemoteInheritance, ChildrenTakeTheParentsOutputUntilTheyHaveTheirOwn) {
  UdpReceiver receiver;
  SyslogTarget target;
  target.kind = SyslogTransportKind::Udp;
  target.host = "127.0.0.1";
  target.port = receiver.port();
  const auto parent = getOrCreateLogger("remote-inherit");
  const auto child = getOrCreateLogger("remote-inherit/child");
  parent->setSyslogOutput(target, false);
  const auto later = getOrCreateLogger("remote-inherit/later");  // made after the set

  child->logMessage(Level::Info, "child inherits");
  later->logMessage(Level::Info, "later inherits");
  EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"child inherits", "later inherits"}));

  child->setSyslogOutput(std::nullopt, false);
  child->logMessage(Level::Info, "child off");
  parent->logMessage(Level::Info, "parent on");
  EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"parent on"}));

  child->clearSyslogOutput(false);
  child->logMessage(Level::Info, "child again");
  EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"child again"}));

  // An own value on the child naming the same target: one output, each
  // record sent once.
  child->setSyslogOutput(target, false);
  EXPECT_EQ(syslogOutput(target), syslogOutput(target));
  child->logMessage(Level::Info, "once");
  EXPECT_EQ(receiver.messages(), (std::vector<std::string>{"once"}));

  parent->clearSyslogOutput(true);
  child->logMessage(Level::Info, "nowhere");
  EXPECT_TRUE(receiver.messages(300).empty());
}

}  // namespace
