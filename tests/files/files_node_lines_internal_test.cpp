// A node's records, formatted once before its fan-out lock by formatters the
// threads borrow, reach each of its files whole, once, in each thread's
// order, and in one order on every file, also when more threads log at once
// than there are shared formatters.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/LogLevels.h"
#include "support/FileLines.h"
#include "support/TempDir.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

// "T<thread> <number>" of every well-formed text line, in file order; any
// other line is counted as malformed.
struct Messages {
  std::vector<std::string> inOrder;
  int malformed = 0;
};

Messages messagesOf(const std::string& path, const std::string& logger) {
  const std::regex line(R"(\[(Info|Warning) *\] \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}\] \[\d+:\d+\] \[)" + logger +
                        R"(\] (T\d+ \d+))");
  Messages messages;
  std::smatch match;
  for (const std::string& text : qxtest::readLines(path)) {
    if (std::regex_match(text, match, line))
      messages.inOrder.push_back(match[2]);
    else
      ++messages.malformed;
  }
  return messages;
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
  std::map<int, int> next;  // per thread: the number expected next
  std::vector<std::string> warningsInAll;
  for (const std::string& message : inAll.inOrder) {
    int thread = 0;
    int number = 0;
    ASSERT_EQ(std::sscanf(message.c_str(), "T%d %d", &thread, &number), 2);
    ASSERT_EQ(number, next[thread]++) << message;
    if (number % 3 == 0) warningsInAll.push_back(message);
  }
  EXPECT_EQ(next.size(), static_cast<std::size_t>(threads));
  for (const auto& [thread, count] : next) EXPECT_EQ(count, perThread) << "thread " << thread;
  EXPECT_EQ(inImportant.inOrder, warningsInAll);
}

}  // namespace
