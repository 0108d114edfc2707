// A node's records, formatted once before any lock another thread takes by
// formatters the threads borrow, reach each of its files whole, once, in
// each thread's order, and in one order on every file, also when more
// threads log at once than there are shared formatters or lanes; and a file
// that loggers of both ways write (only files: the threads' lanes; another
// output too: the fan-out) holds the lanes' lines in the order of their
// stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/sinks/null_sink.h>

#include "common/LogLevels.h"
#include "support/FileLines.h"
#include "support/TempDir.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

// "T<thread> <number>" of every well-formed text line, in file order, with
// its stamp; any other line is counted as malformed.
// The stamp's text, fixed in width, sorts as the stamps do.
struct Messages {
  std::vector<std::string> inOrder;
  std::vector<std::string> stamps;
  int malformed = 0;
};

Messages messagesOf(const std::string& path, const std::string& loggers) {
  const std::regex line(R"(\[(Info|Warning) *\] \[(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9})\] \[\d+:\d+\] \[(?:)" + loggers +
                        R"()\] ([TM]\d+ \d+)(?: \.+)?)");
  Messages messages;
  std::smatch match;
  for (const std::string& text : qxtest::readLines(path)) {
    if (std::regex_match(text, match, line)) {
      messages.stamps.push_back(match[2]);
      messages.inOrder.push_back(match[3]);
    } else {
      ++messages.malformed;
    }
  }
  return messages;
}

// Per writer ("T3", "M0"): how many of its numbers came, each once and in order.
std::map<std::string, int> countInOrder(const std::vector<std::string>& messages) {
  std::map<std::string, int> next;
  for (const std::string& message : messages) {
    const std::size_t space = message.find(' ');
    const std::string writer = message.substr(0, space);
    EXPECT_EQ(std::stoi(message.substr(space + 1)), next[writer]++) << message;
  }
  return next;
}

TEST(NodeLines, EveryFileOfANodeGetsEachLineWholeOnceAndInOneOrder) {
  constexpr int threads = 24;  // more than the shared formatters
  constexpr int perThread = 400;
  qxtest::TempDir dir;
  const std::string all = dir.file("all.log");
  const std::string important = dir.file("important.log");
  const auto node = getOrCreateLogger("ordered");
  node->setOutputFile(all, std::nullopt, false);
  node->setImportantFile(important, std::nullopt, false);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i)
        node->logMessage(i % 3 == 0 ? Level::Warning : Level::Info, "T" + std::to_string(t) + " " + std::to_string(i));
    });
  for (std::thread& worker : workers) worker.join();
  node->clearOutputFile(false);
  node->clearImportantFile(false);

  const std::string name(node->fullyQualifiedName());
  const Messages inAll = messagesOf(all, name);
  const Messages inImportant = messagesOf(important, name);
  EXPECT_EQ(inAll.malformed, 0);
  EXPECT_EQ(inImportant.malformed, 0);
  const std::map<std::string, int> counts = countInOrder(inAll.inOrder);
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(threads));
  for (const auto& [thread, count] : counts) EXPECT_EQ(count, perThread) << thread;
  std::vector<std::string> warningsInAll;
  for (const std::string& message : inAll.inOrder)
    if (std::stoi(message.substr(message.find(' ') + 1)) % 3 == 0) warningsInAll.push_back(message);
  EXPECT_EQ(inImportant.inOrder, warningsInAll);
}

// Through the lanes, four threads fill them many times over (a megabyte
// and more), while a logger with another output besides writes the same
// file the fan-out's way; every fiftieth record a warning, which takes the
// fan-out's way too.
TEST(NodeLines, AFileWrittenBothWaysHoldsTheLanesLinesInTheOrderOfTheirStamps) {
  constexpr int threads = 4;
  constexpr int perThread = 3000;
  qxtest::TempDir dir;
  const std::string file = dir.file("both.log");
  const auto lanes = getOrCreateLogger("ways/lanes");
  const auto mixed = getOrCreateLogger("ways/mixed");
  lanes->setOutputFile(file, std::nullopt, false);
  mixed->setOutputFile(file, std::nullopt, false);
  mixed->addSink(std::make_shared<spdlog::sinks::null_sink_mt>());
  const std::string padding(60, '.');
  auto writer = [&](const LoggerNode::Ptr& node, const std::string& name) {
    return [&, node, name] {
      for (int i = 0; i < perThread; ++i)
        node->logMessage(i % 50 == 0 ? Level::Warning : Level::Info, name + " " + std::to_string(i) + " " + padding);
    };
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(writer(lanes, "T" + std::to_string(t)));
  workers.emplace_back(writer(mixed, "M0"));
  for (std::thread& worker : workers) worker.join();
  lanes->clearOutputFile(false);
  mixed->clearOutputFile(false);

  const Messages messages = messagesOf(file, std::string(lanes->fullyQualifiedName()) + "|" +
                                                 std::string(mixed->fullyQualifiedName()));
  EXPECT_EQ(messages.malformed, 0);
  const std::map<std::string, int> counts = countInOrder(messages.inOrder);
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(threads + 1));
  for (const auto& [name, count] : counts) EXPECT_EQ(count, perThread) << name;
  // The lanes' lines (the first logger's below warning) are in the order of
  // their stamps. A fan-out line (the first logger's warnings, every line of
  // the other) is stamped before its lock, so it may sit among lane lines
  // stamped a little later, but below every lane line stamped before it.
  std::vector<std::string> laneStamps;
  std::vector<bool> inLane(messages.inOrder.size());
  for (std::size_t i = 0; i < messages.inOrder.size(); ++i) {
    const std::string& message = messages.inOrder[i];
    inLane[i] = message[0] == 'T' && std::stoi(message.substr(message.find(' ') + 1)) % 50 != 0;
    if (inLane[i]) laneStamps.push_back(messages.stamps[i]);
  }
  const auto unordered = std::is_sorted_until(laneStamps.begin(), laneStamps.end());
  EXPECT_EQ(unordered, laneStamps.end())
      << "lane line " << (unordered - laneStamps.begin()) << " is stamped before the one above it";
  std::string earliestLaneBelow = "9";
  int fanOutAboveEarlierLaneLine = 0;
  for (std::size_t i = messages.inOrder.size(); i-- > 0;) {
    if (inLane[i])
      earliestLaneBelow = std::min(earliestLaneBelow, messages.stamps[i]);
    else if (earliestLaneBelow < messages.stamps[i])
      ++fanOutAboveEarlierLaneLine;
  }
  EXPECT_EQ(fanOutAboveEarlierLaneLine, 0);
}

}  // namespace
