// The name of an open log file comes to mean another file, or nothing: the
// writer notices at its next write-out and opens the name again, folders and
// header included. Also failures of the disk itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/common.h>

#include "files/LogFile.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog::Files;
using QuorvixLog::Rotation;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

std::string headerLine() { return "HEADER\r\n"; }

// Past the writer's bound on how often it looks the name up.
void waitForNextNameCheck() {
  std::this_thread::sleep_for(LogFile::identityCheckInterval + std::chrono::milliseconds(50));
}

// The text of the failure the call reports, or "" when it reports none.
std::string failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const spdlog::spdlog_ex& failure) {
    return failure.what();
  }
  return "";
}

struct NameChange {
  const char* what;
  std::function<void(const fs::path& dir)> change;
};

TEST(LogFileNames, LinesAfterTheNameChangedLandInTheNewFile) {
  const NameChange changes[] = {
      {"file moved", [](const fs::path& dir) { fs::rename(dir / "logs" / "app.log", dir / "moved.log"); }},
      {"file deleted", [](const fs::path& dir) { fs::remove(dir / "logs" / "app.log"); }},
      {"folder removed", [](const fs::path& dir) { fs::remove_all(dir / "logs"); }},
      {"file replaced",
       [](const fs::path& dir) {
         fs::rename(dir / "logs" / "app.log", dir / "moved.log");
         std::ofstream(dir / "logs" / "app.log") << "someone else's\r\n";
       }},
  };
  for (const NameChange& change : changes) {
    SCOPED_TRACE(change.what);
    qxtest::TempDir dir;
    const fs::path path = dir.path() / "logs" / "app.log";
    LogFile file("logs/app.log", path, std::nullopt, headerLine);
    file.append("before\r\n", true);
    change.change(dir.path());
    waitForNextNameCheck();
    file.append("after\r\n", true);
    const auto lines = qxtest::readLines(path.string());
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()), ElementsAre("HEADER", "after"));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains("before")));
  }
}

// The folder's name is taken by a file: the open fails, is reported, and
// the lines wait (never written into the moved file) until the name is free.
TEST(LogFileNames, AFileThatCannotBeOpenedAgainIsRetriedAndLosesNothing) {
  qxtest::TempDir dir;
  const fs::path path = dir.path() / "logs" / "app.log";
  LogFile file("logs/app.log", path, std::nullopt, headerLine);
  file.append("one\r\n", true);
  fs::rename(dir.path() / "logs", dir.path() / "moved");
  std::ofstream(dir.path() / "logs") << "a file where the folder was";
  waitForNextNameCheck();
  EXPECT_THAT(failureOf([&] { file.append("two\r\n", true); }),
              HasSubstr("Failed opening file logs/app.log for writing"));
  fs::remove(dir.path() / "logs");
  waitForNextNameCheck();
  file.append("three\r\n", true);
  EXPECT_THAT(qxtest::readLines((dir.path() / "moved" / "app.log").string()), ElementsAre("HEADER", "one"));
  EXPECT_THAT(qxtest::readLines(path.string()), ElementsAre("HEADER", "two", "three"));
}

// The folder is moved away and a file takes its name, then a line is due to
// rotate: nothing is there to rename, the new file cannot be opened. The
// writer neither crashes nor writes through the old handle; the lines wait
// and land once the name is free.
TEST(LogFileNames, ARotationThatCannotReopenKeepsItsLinesUntilItCan) {
  qxtest::TempDir dir;
  const fs::path path = dir.path() / "logs" / "app.log";
  LogFile file("logs/app.log", path, Rotation{20, 2, false}, nullptr);
  file.append("first line\r\n", true);
  fs::rename(dir.path() / "logs", dir.path() / "moved");
  std::ofstream(dir.path() / "logs") << "a file where the folder was";
  EXPECT_THAT(failureOf([&] { file.append("due to rotate\r\n", true); }),
              HasSubstr("Failed opening file logs/app.log for writing"));
  fs::remove(dir.path() / "logs");
  waitForNextNameCheck();
  file.append("later\r\n", true);
  EXPECT_THAT(qxtest::readLines((dir.path() / "moved" / "app.log").string()), ElementsAre("first line"));
  // "later" takes the new file past 20 bytes: the rotation due since goes
  // through now.
  EXPECT_THAT(qxtest::readLines((dir.path() / "logs" / "app.1.log").string()), ElementsAre("due to rotate"));
  EXPECT_THAT(qxtest::readLines(path.string()), ElementsAre("later"));
}

// /dev/full takes nothing: a write-out for a warning, one for a full buffer
// and one by the flusher in the background are each reported, the last by
// the next call.
TEST(LogFileFailures, FullDiskIsReportedOnEveryWay) {
  LogFile file("/dev/full", "/dev/full", std::nullopt, nullptr);
  EXPECT_THAT(failureOf([&] { file.append("urgent\r\n", true); }),
              HasSubstr("Failed flush to file /dev/full: No space left on device"));
  const std::string line(1000, 'x');
  std::string fullBuffer;
  for (std::size_t written = 0; written <= LogFile::bufferCapacity && fullBuffer.empty(); written += line.size())
    fullBuffer = failureOf([&] { file.append(line + "\r\n", false); });
  EXPECT_THAT(fullBuffer, HasSubstr("Failed writing to file /dev/full"));
  file.append("waiting for the flusher\r\n", false);
  std::string background;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (background.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    background = failureOf([&] { file.append("", false); });
  }
  EXPECT_THAT(background, HasSubstr("Failed flush to file /dev/full"));
}

// A child whose files may not grow past 90 bytes: the line that passes the
// limit is cut there by the system and reported. Once the limit is lifted,
// the cut line is ended and the next line is written whole. Exit code: how
// many calls went against expectation.
TEST(LogFileFailures, WritingResumesWhenSpaceReturns) {
  qxtest::TempDir dir;
  const fs::path path = dir.path() / "limited.log";
  const std::string half(48, 'h');
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{90, limit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
    int unexpected = 0;
    LogFile file("limited.log", path, std::nullopt, nullptr);
    unexpected += !failureOf([&] { file.append("1" + half + "\r\n", true); }).empty();
    unexpected += failureOf([&] { file.append("2" + half + "\r\n", true); }).find("Failed flush to file limited.log") ==
                  std::string::npos;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    unexpected += !failureOf([&] { file.append("3" + half + "\r\n", true); }).empty();
    ::_exit(unexpected);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // 51 bytes of the first line, 39 of the second.
  EXPECT_THAT(qxtest::readLines(path.string()), ElementsAre("1" + half, ("2" + half).substr(0, 39), "3" + half));
}

}  // namespace
