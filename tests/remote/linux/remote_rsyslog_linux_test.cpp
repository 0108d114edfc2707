// The syslog output against real rsyslogd collectors, two hops as in
// production: the library sends to an "edge" rsyslogd, which forwards over
// TCP to a "central" one writing RFC 5424 to a file. Everything runs on
// 127.0.0.1 or a socket in the test's folder.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"
#include "remote/linux/Daemons.h"
#include "support/ClientLoggers.h"
#include "support/TempDir.h"

// A forked child starts its own sender thread with its first record, which
// ThreadSanitizer refuses by default after a fork of a threaded process.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

using qxtest::readAll;
using qxtest::waitUntil;

// A port of 127.0.0.1 that was free a moment ago.
int freePort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// One RFC 5424 line of the central file, its structured data parsed back.
struct SyslogLine {
  int pri = -1;
  std::string hostName;
  std::string appName;
  std::string procId;
  std::string msgId;
  std::string sdId;
  std::map<std::string, std::string> params;
  std::string message;  // after the byte order mark
};

std::optional<SyslogLine> parseLine(const std::string& line) {
  SyslogLine parsed;
  std::size_t at = 0;
  const auto word = [&]() {
    const std::size_t end = line.find(' ', at);
    std::string w = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    return w;
  };
  const std::string head = word();  // <PRI>1
  if (head.size() < 4 || head[0] != '<' || head.substr(head.size() - 2) != ">1") return std::nullopt;
  parsed.pri = std::stoi(head.substr(1, head.size() - 3));
  word();  // timestamp
  parsed.hostName = word();
  parsed.appName = word();
  parsed.procId = word();
  parsed.msgId = word();
  if (at >= line.size() || line[at] != '[') return std::nullopt;
  ++at;
  const std::size_t idEnd = line.find_first_of(" ]", at);
  parsed.sdId = line.substr(at, idEnd - at);
  at = idEnd;
  while (at < line.size() && line[at] == ' ') {
    ++at;
    const std::size_t equals = line.find('=', at);
    const std::string name = line.substr(at, equals - at);
    at = equals + 2;  // past ="
    std::string value;
    while (at < line.size() && line[at] != '"') {
      if (line[at] == '\\' && at + 1 < line.size()) ++at;
      value.push_back(line[at++]);
    }
    ++at;  // past the closing quote
    parsed.params[name] = value;
  }
  if (at >= line.size() || line[at] != ']') return std::nullopt;
  ++at;
  if (line.compare(at, 4, " \xEF\xBB\xBF") == 0) parsed.message = line.substr(at + 4);
  return parsed;
}

std::vector<SyslogLine> linesOf(const std::string& text) {
  std::vector<SyslogLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (auto parsed = parseLine(line)) lines.push_back(std::move(*parsed));
  }
  return lines;
}

const char* centralConfiguration = R"(
global(workDirectory="@WORK@" maxMessageSize="64k")
module(load="imtcp")
input(type="imtcp" address="127.0.0.1" port="0" listenPortFileName="@DIR@/central.port")
action(type="omfile" file="@DIR@/central.log" template="RSYSLOG_SyslogProtocol23Format")
)";

// The edge takes every transport and forwards over TCP with octet counting.
std::string edgeConfiguration(int tcpPort, int udpPort, int centralPort) {
  return R"(
global(workDirectory="@WORK@" maxMessageSize="64k")
module(load="imuxsock" SysSock.Use="off")
input(type="imuxsock" Socket="@DIR@/edge.sock" UseSpecialParser="off" ParseHostname="on" RateLimit.Interval="0")
module(load="imtcp")
input(type="imtcp" address="127.0.0.1" port=")" +
         std::to_string(tcpPort) + R"(")
module(load="imudp")
input(type="imudp" address="127.0.0.1" port=")" +
         std::to_string(udpPort) + R"(" rcvbufSize="8m")
action(type="omfwd" target="127.0.0.1" port=")" +
         std::to_string(centralPort) + R"(" protocol="tcp" TCP_Framing="octet-counted"
       template="RSYSLOG_SyslogProtocol23Format")
)";
}

class RsyslogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string options = "log-auto-config-file off";
    ASSERT_EQ(QX_LOG_Init(options.data(), options.size()), QX_LOG_RESULT_OK);
    ASSERT_TRUE(central_.start(centralConfiguration)) << "rsyslogd did not start";
    centralPort_ = central_.port("central");
    ASSERT_NE(centralPort_, 0) << central_.output();
    tcpPort_ = freePort(SOCK_STREAM);
    udpPort_ = freePort(SOCK_DGRAM);
    startEdge();
  }
  void TearDown() override {
    for (QX_LOG_Logger* logger : loggers_) QX_LOG_Logger_Free(logger);
    QX_LOG_Deinit();
  }

  void startEdge() {
    ASSERT_TRUE(edge_.start(edgeConfiguration(tcpPort_, udpPort_, centralPort_)));
    // Up once its TCP input takes connections and its socket exists.
    ASSERT_TRUE(waitUntil(
        [&] {
          const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
          sockaddr_in address{};
          address.sin_family = AF_INET;
          address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          address.sin_port = htons(static_cast<std::uint16_t>(tcpPort_));
          const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
          ::close(fd);
          return up && std::filesystem::exists(dir_.path() / "edge.sock");
        },
        std::chrono::seconds(10)))
        << edge_.output();
  }

  std::string target(const std::string& transport) const {
    if (transport == "tcp") return "tcp://127.0.0.1:" + std::to_string(tcpPort_);
    if (transport == "udp") return "udp://127.0.0.1:" + std::to_string(udpPort_);
    return "unix:" + (dir_.path() / "edge.sock").string();
  }

  QX_LOG_Logger* syslogLogger(const std::string& name, const std::string& transport, const std::string& facility) {
    QX_LOG_Logger* logger = qxtest::getLogger(name);
    loggers_.push_back(logger);
    const std::string where = target(transport);
    EXPECT_EQ(
        QX_LOG_Logger_SetSyslogOutput(logger, where.data(), where.size(), facility.data(), facility.size(), false),
        QX_LOG_RESULT_OK)
        << qxtest::lastErrorMessage();
    return logger;
  }

  std::vector<SyslogLine> central() const { return linesOf(readAll(dir_.path() / "central.log")); }

  // The central lines whose message starts with prefix, waited for until
  // there are count of them.
  std::vector<SyslogLine> waitForMessages(const std::string& prefix, std::size_t count) const {
    std::vector<SyslogLine> found;
    waitUntil(
        [&] {
          found.clear();
          for (SyslogLine& line : central())
            if (line.message.rfind(prefix, 0) == 0) found.push_back(std::move(line));
          return found.size() >= count;
        },
        std::chrono::seconds(60));
    return found;
  }

  qxtest::TempDir dir_;
  qxtest::Rsyslog central_{dir_.path(), "central"};
  qxtest::Rsyslog edge_{dir_.path(), "edge"};
  int centralPort_ = 0;
  int tcpPort_ = 0;
  int udpPort_ = 0;
  std::vector<QX_LOG_Logger*> loggers_;
};

// Each transport into the edge: every record reaches the central file once,
// in order, with PRI, APP-NAME, PROCID and the structured data as sent.
TEST_F(RsyslogTest, EveryRecordCrossesBothHopsOnceInOrderOverEachTransport) {
  constexpr int records = 2000;
  for (const std::string transport : {"tcp", "udp", "unix"}) {
    SCOPED_TRACE(transport);
    // The characters the structured data escapes, in a logger name.
    const std::string name = "/syslog/" + transport + "/q\"u]o\\te";
    QX_LOG_Logger* logger = syslogLogger(name, transport, "local3");
    const std::string threadName = "sender " + transport;
    QX_LOG_SetCurrentThreadName(threadName.data(), threadName.size());
    for (int i = 0; i < records; ++i) {
      const std::string text = transport + " n=" + std::to_string(i) +
                               " gr\xC3\xBC\xC3\x9F"
                               "e";
      QX_LOG_Logger_Log(logger, i % 2 ? QX_LOG_LEVEL_INFO : QX_LOG_LEVEL_ERROR, text.data(), text.size());
    }
    const auto lines = waitForMessages(transport + " n=", records);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(records)) << edge_.output() << central_.output();
    for (int i = 0; i < records; ++i) {
      const SyslogLine& line = lines[static_cast<std::size_t>(i)];
      ASSERT_EQ(line.message, transport + " n=" + std::to_string(i) +
                                  " gr\xC3\xBC\xC3\x9F"
                                  "e");
      EXPECT_EQ(line.pri, 19 * 8 + (i % 2 ? 6 : 3));  // local3, info or error
      EXPECT_EQ(line.appName, "remote_rsyslog_linux_test");
      EXPECT_EQ(line.procId, std::to_string(::getpid()));
      EXPECT_EQ(line.msgId, "-");
      EXPECT_EQ(line.sdId, "qxlog@32473");
      EXPECT_EQ(line.params.at("logger"), name);
      EXPECT_EQ(line.params.at("thread"), threadName);
      EXPECT_FALSE(line.params.at("tid").empty());
    }
    // The record's own fields join the SD-ELEMENT: a name repaired, a value
    // with every character the structured data escapes.
    const QX_LOG_Field fields[] = {{"user", 4, "ann", 3}, {"a b=c", 5, "say \"hi\" \\ [x]", 14}};
    QX_LOG_RecordDetails details{};
    details.size = sizeof details;
    details.fields = fields;
    details.fieldCount = 2;
    const std::string withFields = transport + " with fields";
    ASSERT_EQ(QX_LOG_Logger_LogRecord(logger, QX_LOG_LEVEL_INFO, withFields.data(), withFields.size(), &details),
              QX_LOG_RESULT_OK);
    const auto fielded = waitForMessages(withFields, 1);
    ASSERT_EQ(fielded.size(), 1u) << edge_.output() << central_.output();
    EXPECT_EQ(fielded[0].params.at("logger"), name);
    EXPECT_EQ(fielded[0].params.at("user"), "ann");
    EXPECT_EQ(fielded[0].params.at("a_b_c"), "say \"hi\" \\ [x]");
    QX_LOG_Logger_SetSyslogOutput(logger, "off", 3, nullptr, 0, false);
  }
}

// The edge killed in the middle of a run and started again: the records
// logged meanwhile wait in the queue and arrive once, in order; those that
// found the queue full are dropped (the newest), counted exactly, reported
// through the error handling and to the collector; no logging call waited
// for the edge: every one returned while it was down.
TEST_F(RsyslogTest, RecordsQueuedWhileTheEdgeIsDownArriveAndTheOverflowIsReported) {
  QX_LOG_Logger* logger = syslogLogger("/syslog/outage", "tcp", "");
  std::vector<std::string> reports;
  const auto log = [&](const std::string& text) {
    if (QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_WARNING, text.data(), text.size()) != QX_LOG_RESULT_OK)
      reports.push_back(qxtest::lastErrorMessage());
  };
  for (int i = 0; i < 200; ++i) log("before " + std::to_string(i));
  ASSERT_EQ(waitForMessages("before ", 200).size(), 200u);

  edge_.kill();
  // Let the end of the connection reach the library before the next write.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  constexpr int queueRecords = 10000;  // the documented queue size
  constexpr int overflow = 500;
  int returned = 0;
  for (int i = 0; i < queueRecords + overflow; ++i) {
    log("during " + std::to_string(i));
    ++returned;
  }
  EXPECT_EQ(returned, queueRecords + overflow) << "calls made while the edge was down";

  startEdge();
  const auto during = waitForMessages("during ", queueRecords);
  ASSERT_EQ(during.size(), static_cast<std::size_t>(queueRecords));
  for (int i = 0; i < queueRecords; ++i)
    ASSERT_EQ(during[static_cast<std::size_t>(i)].message, "during " + std::to_string(i));
  for (int i = 0; i < 20; ++i) log("after " + std::to_string(i));
  ASSERT_EQ(waitForMessages("after ", 20).size(), 20u);

  bool unavailable = false;
  bool dropped = false;
  for (const std::string& report : reports) {
    unavailable = unavailable || report.find("is unavailable") != std::string::npos;
    dropped = dropped || report.find("QuorvixLog dropped 500 records") != std::string::npos;
  }
  EXPECT_TRUE(unavailable);
  EXPECT_TRUE(dropped) << "reports: " << ::testing::PrintToString(reports);
  EXPECT_EQ(waitForMessages("QuorvixLog dropped 500 records", 1).size(), 1u) << "no notice reached the collector";
}

// A child forked while the parent's sender runs: the child's records go
// through its own thread and connection and reach the collector before its
// exit returns; the parent's queued records are sent by the parent alone.
TEST_F(RsyslogTest, AForkedChildSendsItsOwnRecordsOnceAndDrainsAtExit) {
  QX_LOG_Logger* logger = syslogLogger("/syslog/fork", "tcp", "");
  for (int i = 0; i < 100; ++i) qxtest::logText(logger, QX_LOG_LEVEL_INFO, "parent " + std::to_string(i));
  ASSERT_EQ(waitForMessages("parent ", 100).size(), 100u);
  // Queued at the fork: the parent's to send.
  for (int i = 100; i < 200; ++i) qxtest::logText(logger, QX_LOG_LEVEL_INFO, "parent " + std::to_string(i));
  const pid_t child = ::fork();
  if (child == 0) {
    for (int i = 0; i < 100; ++i) {
      const std::string text = "child " + std::to_string(i);
      QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, text.data(), text.size());
    }
    std::exit(0);  // the exit hook drains the child's queue
  }
  int status = 0;
  ASSERT_TRUE(waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, std::chrono::seconds(30)));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto children = waitForMessages("child ", 100);
  ASSERT_EQ(children.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(children[static_cast<std::size_t>(i)].message, "child " + std::to_string(i));
  for (const SyslogLine& line : children) EXPECT_EQ(line.procId, std::to_string(child));
  const auto parents = waitForMessages("parent ", 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a record twice would have arrived by now
  ASSERT_EQ(waitForMessages("parent ", 200).size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(parents[static_cast<std::size_t>(i)].message, "parent " + std::to_string(i));
}

}  // namespace
