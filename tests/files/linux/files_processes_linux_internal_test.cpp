// Log files shared with other processes: appends from several processes, a
// process that dies right after logging, children started with exec, and
// fork, with and without other threads logging.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "files/LogFile.h"
#include "support/ChildProcess.h"
#include "support/FileLines.h"
#include "support/TempDir.h"
#include "tree/LogLines.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;
using ::testing::ElementsAre;

// A forked child starts its own flusher thread with its first line, which
// ThreadSanitizer refuses by default after a fork of a threaded process.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

using qxtest::waitForChild;

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Runs body in a forked child, which ends with _exit(0) after it (no
// destructors of the parent's objects run twice).
template <typename Body>
pid_t forkChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  return child;
}

bool endsWithLineEnd(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// Three processes, lines of many lengths: every line arrives whole, exactly
// once, and in each process's order.
TEST(LogFileProcesses, AppendsFromSeveralProcessesStayWholeLines) {
  qxtest::TempDir dir;
  const std::string path = dir.file("shared.log");
  constexpr int processes = 3;
  constexpr int lines = 20000;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    children.push_back(forkChild([&] {
      Files::LogFile file(path, path, std::nullopt, nullptr);
      for (int i = 0; i < lines; ++i)
        file.append("p" + std::to_string(p) + " " + std::to_string(i) + " " +
                        std::string(i % 200, static_cast<char>('a' + p)) + "\r\n",
                    false);
    }));
  }
  for (pid_t child : children) EXPECT_TRUE(exitedCleanly(waitForChild(child)));
  const std::string text = qxtest::readFile(path);
  EXPECT_TRUE(endsWithLineEnd(text));
  std::vector<int> next(processes, 0);
  int torn = 0;
  for (const std::string& line : qxtest::readLines(path)) {
    int p = -1;
    int i = -1;
    char filler = 0;
    const bool parsed = std::sscanf(line.c_str(), "p%d %d %c", &p, &i, &filler) >= 2 && p >= 0 && p < processes;
    const std::size_t prefix = ("p" + std::to_string(p) + " " + std::to_string(i) + " ").size();
    if (!parsed || i != next[p] || line.size() != prefix + static_cast<std::size_t>(i % 200) ||
        line.find_first_not_of(static_cast<char>('a' + p), prefix) != std::string::npos) {
      ++torn;
      continue;
    }
    ++next[p];
  }
  EXPECT_EQ(torn, 0);
  EXPECT_THAT(next, ElementsAre(lines, lines, lines));
}

// A child logs through a node, ends with an error record and a few info
// records, and dies at once: everything up to the error is in the file and
// the file ends at a line boundary.
TEST(LogFileProcesses, ADeathRightAfterLoggingKeepsEverythingUpToTheLastWarning) {
  for (const int signal : {SIGABRT, SIGSEGV, SIGKILL}) {
    SCOPED_TRACE(signal);
    qxtest::TempDir dir;
    const std::string path = dir.file("crash.log");
    const pid_t child = forkChild([&] {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::signal(signal, SIG_DFL);
      const auto node = getOrCreateLogger("crash");
      node->setOutputFile(path, std::nullopt, false);
      for (int i = 0; i < 1000; ++i) node->logMessage(Level::Info, "info " + std::to_string(i));
      node->logMessage(Level::Error, "the error");
      for (int i = 0; i < 5; ++i) node->logMessage(Level::Info, "after " + std::to_string(i));
      ::kill(::getpid(), signal);
    });
    EXPECT_FALSE(exitedCleanly(waitForChild(child)));
    EXPECT_TRUE(endsWithLineEnd(qxtest::readFile(path)));
    const auto messages = qxtest::messagesIn(path);
    ASSERT_GE(messages.size(), 1001u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(messages[i], "info " + std::to_string(i));
    EXPECT_EQ(messages[1000], "the error");
  }
}

// What a child started with exec holds open, by the targets of its
// descriptors.
std::string descriptorsOfAnExecdChild() {
  std::string targets;
  FILE* listing = ::popen("for f in /proc/$$/fd/*; do readlink \"$f\"; done", "r");
  if (listing == nullptr) return targets;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, listing)) > 0) targets.append(buffer, count);
  ::pclose(listing);
  return targets;
}

TEST(LogFileProcesses, ChildrenStartedWithExecInheritNoLogFile) {
  qxtest::TempDir dir;
  const std::string logPath = dir.file("open.log");
  const std::string inheritedPath = dir.file("inherited.txt");
  Files::LogFile file(logPath, logPath, std::nullopt, nullptr);
  file.append("open\r\n", true);
  // A descriptor opened without close-on-exec shows that the probe sees
  // what a child inherits.
  const int inherited = ::open(inheritedPath.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(inherited, 0);
  const std::string targets = descriptorsOfAnExecdChild();
  ::close(inherited);
  EXPECT_NE(targets.find(inheritedPath), std::string::npos) << targets;
  EXPECT_EQ(targets.find(logPath), std::string::npos) << targets;
}

// AddressSanitizer's allocator may be left locked in a child forked while
// another thread was inside it, and a thread the child starts can then wait
// for ever: under it the child writes its line out itself.
#ifdef __SANITIZE_ADDRESS__
constexpr bool childFlusherUsable = false;
#else
constexpr bool childFlusherUsable = true;
#endif

// The parent's buffered lines are the parent's: a child that writes out
// must not write them again. The child's own flusher writes its line (the
// child ends with _exit, which writes nothing out).
TEST(LogFileProcesses, AForkedChildNeverWritesTheParentsLines) {
  qxtest::TempDir dir;
  const std::string path = dir.file("fork.log");
  const auto node = getOrCreateLogger("forking");
  node->setOutputFile(path, std::nullopt, false);
  for (int i = 0; i < 10; ++i) node->logMessage(Level::Info, "parent " + std::to_string(i));
  const pid_t child = forkChild([&] {
    node->logMessage(childFlusherUsable ? Level::Info : Level::Warning, "child");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (qxtest::readFile(path).find("child") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  EXPECT_TRUE(exitedCleanly(waitForChild(child)));
  node->logMessage(Level::Meta, "parent done");
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back("parent " + std::to_string(i));
  expected.push_back("parent done");
  auto messages = qxtest::messagesIn(path);
  const auto childLine = std::find(messages.begin(), messages.end(), "child");
  ASSERT_NE(childLine, messages.end());
  messages.erase(childLine);
  EXPECT_EQ(messages, expected);
}

// Other threads hold the file's locks at any moment; the children fork in
// the middle of that, log through another node on the same file and exit.
TEST(LogFileProcesses, ChildrenForkedWhileOthersLogCanLogAndExit) {
  qxtest::TempDir dir;
  const std::string path = dir.file("busy.log");
  const auto busy = getOrCreateLogger("busy");
  const auto quiet = getOrCreateLogger("quiet");
  busy->setOutputFile(path, std::nullopt, false);
  quiet->setOutputFile(path, std::nullopt, false);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      while (!stop.load()) busy->logMessage(Level::Warning, "busy");
    });
  constexpr int children = 5;
  for (int c = 0; c < children; ++c) {
    const pid_t child = forkChild([&] { quiet->logMessage(Level::Meta, "child " + std::to_string(c)); });
    EXPECT_TRUE(exitedCleanly(waitForChild(child)));
  }
  stop.store(true);
  for (auto& thread : threads) thread.join();
  const auto messages = qxtest::messagesIn(path);
  for (int c = 0; c < children; ++c)
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "child " + std::to_string(c)), 1) << c;
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "busy") + children, static_cast<long>(messages.size()));
}

}  // namespace
