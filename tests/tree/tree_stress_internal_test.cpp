// Logging, settings, added sinks and the shape of the tree changing at once
// from many threads. Run in the ThreadSanitizer build: it must end without a
// report or a deadlock, and the files must hold whole lines, each message at
// most once, and every message that was logged while its file was certainly
// in force exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "outputs/callback/CallbackSink.h"
#include "support/TempDir.h"
#include "tree/LogLines.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

constexpr int loggingThreads = 4;
constexpr int messagesPerThread = 4000;
constexpr int fileChanges = 200;

class TreeStress : public ::testing::Test {
 protected:
  qxtest::TempDir dir;
  const std::string shared = dir.file("shared.log");  // /stable's file, sometimes also /s's
  const std::string second = dir.file("second.log");
  const std::string rotated = dir.file("rotated.log");  // never shared with another kind of sink
  const std::string important = dir.file("important.log");
  LoggerNode::Ptr stable = getOrCreateLogger("stable");
  LoggerNode::Ptr s = getOrCreateLogger("s");
  LoggerNode::Ptr a = getOrCreateLogger("s/a");
  LoggerNode::Ptr b = getOrCreateLogger("s/b");
  LoggerNode::Ptr x = getOrCreateLogger("s/a/x");
  std::atomic<bool> stop{false};
  std::atomic<long> callbackRecords{0};

  // The only thread that changes output files. After each change it knows
  // which file /s/a and /s/b write to and logs an epoch line on each: that
  // line must be in that file exactly once and in no other.
  std::map<std::string, std::string> expectedFileOfEpochLine;
  void changeFiles() {
    for (int change = 0; change < fileChanges; ++change) {
      std::string fileOfA, fileOfB;
      switch (change % 4) {
        case 0:
          s->setOutputFile(shared, std::nullopt, true);
          fileOfA = fileOfB = shared;
          break;
        case 1:
          a->setOutputFile(second, std::nullopt, false);
          fileOfA = second;
          fileOfB = shared;
          break;
        case 2:
          s->setOutputFile(rotated, Rotation{1 << 30, 2, false}, false);
          a->clearOutputFile(false);
          fileOfA = fileOfB = rotated;
          break;
        default:
          s->clearOutputFile(true);
          break;
      }
      for (const auto& [node, file] : {std::pair{a, fileOfA}, std::pair{b, fileOfB}}) {
        const std::string line = "epoch " + std::to_string(change) + " " + std::string(node->name());
        node->logMessage(Level::Warning, line);
        expectedFileOfEpochLine[line] = file;
      }
      std::this_thread::yield();
    }
  }

  void logNumbered(int thread) {
    const LoggerNode::Ptr nodes[] = {stable, a, b, x};
    for (int i = 0; i < messagesPerThread; ++i) {
      const auto& node = nodes[i % 4];
      node->logMessage(Level::Warning, "t" + std::to_string(thread) + " " + std::to_string(i) + " " +
                                           std::string(node->name()));
    }
  }

  void changeOtherSettings() {
    for (int round = 0; !stop; ++round) {
      const bool recursive = round % 2 == 0;
      s->setLogLevel(round % 5, recursive);  // never above warning: every message passes
      a->clearLogLevel(recursive);
      s->setImportantFile(important, std::nullopt, recursive);
      x->setConsoleOutputEnabled(false, false);
      s->setMessageCallback([this](const LogEntry&) { ++callbackRecords; }, recursive);
      b->setMessageCallback(MessageCallback(), false);
      s->clearImportantFile(recursive);
      s->clearMessageCallback(!recursive);
    }
  }

  void addAndRemoveSinks() {
    const auto sink = std::make_shared<CallbackSink>([this](const LogEntry&) { ++callbackRecords; });
    while (!stop) {
      s->addSink(sink);
      a->removeSink(sink);
      getRootLogger()->addSink(sink);
      s->removeSink(sink);
      getRootLogger()->removeSink(sink);
    }
  }

  void createAndDropLoggers() {
    for (int round = 0; !stop; ++round) {
      const auto temporary = getOrCreateLogger("s/a/tmp" + std::to_string(round % 3));
      temporary->logMessage(Level::Warning, "tmp " + std::to_string(round));
      const auto created = b->createSubLogger("c" + std::to_string(round));
      created->getOrCreateSubLogger("d")->logMessage(Level::Warning, "deep " + std::to_string(round));
      EXPECT_EQ(findLogger("s/b/c" + std::to_string(round)), created);
    }
  }
};

TEST_F(TreeStress, ConcurrentChangesKeepEveryLineWholeAndInPlace) {
  stable->setOutputFile(shared, std::nullopt, false);
  std::vector<std::thread> changers;
  changers.emplace_back([this] { changeOtherSettings(); });
  changers.emplace_back([this] { addAndRemoveSinks(); });
  changers.emplace_back([this] { createAndDropLoggers(); });
  std::vector<std::thread> loggers;
  for (int t = 0; t < loggingThreads; ++t) loggers.emplace_back([this, t] { logNumbered(t); });
  std::thread files([this] { changeFiles(); });
  for (auto& thread : loggers) thread.join();
  files.join();
  stop = true;
  for (auto& thread : changers) thread.join();
  // Close every file before reading.
  getRootLogger()->clearOutputFile(true);
  getRootLogger()->clearImportantFile(true);

  const std::regex wholeLine("\\[Warning \\] \\[[-0-9T:.]{29}\\] \\[\\d+:\\d+\\] \\[[/a-z0-9]+\\] [a-z0-9 ]+");
  std::map<std::string, std::map<std::string, int>> countsPerFile;
  for (const std::string& path : {shared, second, rotated, important}) {
    for (const std::string& line : qxtest::readLines(path)) {
      ASSERT_TRUE(std::regex_match(line, wholeLine)) << path << ": " << line;
      ++countsPerFile[path][qxtest::messageOf(line)];
    }
  }
  for (const auto& [path, counts] : countsPerFile) {
    for (const auto& [message, count] : counts) EXPECT_EQ(count, 1) << path << ": " << message;
  }
  for (int t = 0; t < loggingThreads; ++t) {
    for (int i = 0; i < messagesPerThread; i += 4) {
      const std::string message = "t" + std::to_string(t) + " " + std::to_string(i) + " stable";
      EXPECT_EQ(countsPerFile[shared].count(message), 1u) << message;
    }
  }
  for (const auto& [line, expected] : expectedFileOfEpochLine) {
    for (const std::string& path : {shared, second, rotated}) {
      EXPECT_EQ(countsPerFile[path].count(line), path == expected ? 1u : 0u) << line << " in " << path;
    }
  }
  EXPECT_GT(callbackRecords.load(), 0);
}

// Threads set and clear levels (recursively too) all over one subtree, in
// rounds. Every value is set only once, so whenever the threads have stopped,
// a node whose level differs from its parent's must hold a value that was set
// on that very node: a stale inherited value left behind by a lost race would
// show up at the end of its round.
TEST(TreeSettingsStress, ConcurrentLevelChangesLeaveEveryNodeConsistent) {
  const auto top = getOrCreateLogger("lv");
  top->setLogLevel(-1, false);  // never cleared: the subtree always inherits from here
  std::vector<LoggerNode::Ptr> nodes;
  for (const char* name : {"lv/a", "lv/a/b", "lv/a/b/c", "lv/a/b/c/d", "lv/a/e", "lv/f", "lv/f/g", "lv/f/g/h"}) {
    nodes.push_back(getOrCreateLogger(name));
  }
  std::atomic<LogLevel> nextValue{1000};
  std::mutex setMutex;
  std::map<const LoggerNode*, std::set<LogLevel>> setOn;
  auto change = [&](unsigned seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 40; ++i) {
      LoggerNode& node = *nodes[random() % nodes.size()];
      const bool recursive = random() % 4 == 0;
      if (random() % 2 == 0) {
        const LogLevel value = nextValue++;
        {
          std::lock_guard<std::mutex> lock(setMutex);
          setOn[&node].insert(value);
        }
        node.setLogLevel(value, recursive);
      } else {
        node.clearLogLevel(recursive);
      }
    }
  };
  for (unsigned round = 0; round < 300; ++round) {
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 3; ++t) threads.emplace_back(change, round * 3 + t);
    for (auto& thread : threads) thread.join();
    for (const auto& node : nodes) {
      const LogLevel level = node->getLogLevel();
      ASSERT_TRUE(node->shouldLog(level) && !node->shouldLog(level - 1)) << node->fullyQualifiedName();
      const std::string_view name = node->fullyQualifiedName();
      const LogLevel parentLevel = findLogger(name.substr(0, name.rfind('/')))->getLogLevel();
      if (level != parentLevel) {
        ASSERT_EQ(setOn[node.get()].count(level), 1u)
            << name << " has " << level << ", its parent " << parentLevel << " (round " << round << ")";
      }
    }
  }
}

}  // namespace
