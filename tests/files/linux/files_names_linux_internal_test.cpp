// The name of an open log file comes to mean another file, or nothing: the
// writer notices at its next write-out and opens the name again, folders and
// header included. Also failures of the disk itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <spdlog/common.h>

#include "files/LogFile.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog::Files;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

std::string headerLine() { return "HEADER\r\n"; }

// Past the writer's bound on how often it looks the name up.
void waitForNextNameCheck() { std::this_thread::sleep_for(LogFile::identityCheckInterval + std::chrono::milliseconds(50)); }

struct NameChange {
  const char* what;
  std::function<void(const fs::path& dir)> change;
};

TEST(LogFileNames, LinesAfterTheNameChangedLandInTheNewFile) {
  const NameChange changes[] = {
      {"file moved", [](const fs::path& dir) { fs::rename(dir / "logs" / "app.log", dir / "moved.log"); }},
      {"file deleted", [](const fs::path& dir) { fs::remove(dir / "logs" / "app.log"); }},
      {"folder removed", [](const fs::path& dir) { fs::remove_all(dir / "logs"); }},
      {"file replaced", [](const fs::path& dir) {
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
  try {
    file.append("two\r\n", true);
    ADD_FAILURE() << "the failed open went unreported";
  } catch (const spdlog::spdlog_ex& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("Failed opening file logs/app.log for writing"));
  }
  fs::remove(dir.path() / "logs");
  waitForNextNameCheck();
  file.append("three\r\n", true);
  EXPECT_THAT(qxtest::readLines((dir.path() / "moved" / "app.log").string()), ElementsAre("HEADER", "one"));
  EXPECT_THAT(qxtest::readLines(path.string()), ElementsAre("HEADER", "two", "three"));
}

// /dev/full takes nothing: a write-out for a warning, one for a full buffer
// and one by the flusher in the background are each reported, the last by
// the next call.
TEST(LogFileFailures, FullDiskIsReportedOnEveryWay) {
  LogFile file("/dev/full", "/dev/full", std::nullopt, nullptr);
  EXPECT_THROW(
      {
        try {
          file.append("urgent\r\n", true);
        } catch (const spdlog::spdlog_ex& failure) {
          EXPECT_THAT(failure.what(), HasSubstr("Failed flush to file /dev/full: No space left on device"));
          throw;
        }
      },
      spdlog::spdlog_ex);
  const std::string line(1000, 'x');
  std::string fullBuffer;
  for (std::size_t written = 0; written <= LogFile::bufferCapacity && fullBuffer.empty(); written += line.size()) {
    try {
      file.append(line + "\r\n", false);
    } catch (const spdlog::spdlog_ex& failure) {
      fullBuffer = failure.what();
    }
  }
  EXPECT_THAT(fullBuffer, HasSubstr("Failed writing to file /dev/full"));
  file.append("waiting for the flusher\r\n", false);
  std::string background;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (background.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    try {
      file.append("", false);
    } catch (const spdlog::spdlog_ex& failure) {
      background = failure.what();
    }
  }
  EXPECT_THAT(background, HasSubstr("Failed flush to file /dev/full"));
}

}  // namespace
