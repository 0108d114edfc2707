// The log file writer on its own: rotation sizes and names, a rotation that
// cannot rename, one writer per spelling, long lines, the flusher.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <spdlog/common.h>

#include "files/LogFile.h"
#include "files/SharedLogFiles.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog::Files;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::string headerText() { return "HEADER\r\n"; }

// "line NN" and padding to 30 bytes with the line end.
std::string numberedLine(int number) {
  std::string line = "line " + std::to_string(100 + number).substr(1);
  line.resize(28, '.');
  return line + "\r\n";
}

std::string numberedMessage(int number) { return numberedLine(number).substr(0, 28); }

// Appends and returns the failure's text, or "" when there was none.
std::string appendLine(LogFile& file, int number) {
  try {
    file.append(numberedLine(number), false);
  } catch (const spdlog::spdlog_ex& failure) {
    return failure.what();
  }
  return "";
}

std::vector<std::string> linesOfFiles(const qxtest::TempDir& dir, const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (const auto& name : names)
    for (const auto& line : qxtest::readLines(dir.file(name))) lines.push_back(line);
  return lines;
}

// 8 header bytes and three 30-byte lines fill a file of at most 100 bytes.
TEST(LogFileRotation, EveryFileStaysWithinTheMaximumHeaderIncluded) {
  qxtest::TempDir dir;
  {
    LogFile file("app.log", dir.path() / "app.log", RotationPolicy{100, 3, false}, headerText);
    for (int i = 1; i <= 8; ++i) ASSERT_EQ(appendLine(file, i), "");
  }
  const std::vector<std::vector<int>> expected = {{1, 2, 3}, {4, 5, 6}, {7, 8}};
  const std::vector<std::string> names = {"app.2.log", "app.1.log", "app.log"};
  for (std::size_t f = 0; f < names.size(); ++f) {
    SCOPED_TRACE(names[f]);
    std::vector<std::string> wanted = {"HEADER"};
    for (int number : expected[f]) wanted.push_back(numberedMessage(number));
    EXPECT_EQ(qxtest::readLines(dir.file(names[f])), wanted);
    EXPECT_LE(std::filesystem::file_size(dir.file(names[f])), 100u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("app.3.log")));
}

// A folder holding app.1.log's name stops the rename. The current file keeps
// growing, the failure is reported once per maximum size of further bytes,
// and once the name is free the next rotation goes through: no line lost.
TEST(LogFileRotation, FailedRenameKeepsTheFileAndIsRetriedAfterAnotherMaximum) {
  qxtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "app.1.log" / "inside");
  std::vector<int> failedAt;
  {
    LogFile file("app.log", dir.path() / "app.log", RotationPolicy{100, 1, false}, nullptr);
    for (int i = 1; i <= 7; ++i) {
      const std::string failure = appendLine(file, i);
      if (failure.empty()) continue;
      EXPECT_THAT(failure, HasSubstr("rotating_file_sink: failed renaming app.log to app.1.log"));
      failedAt.push_back(i);
    }
    std::filesystem::remove_all(dir.path() / "app.1.log");
    for (int i = 8; i <= 12; ++i) ASSERT_EQ(appendLine(file, i), "");
  }
  // 90 bytes, then line 4 is due to rotate; the next try is due once the
  // file would pass 90 + 100 bytes.
  EXPECT_THAT(failedAt, ElementsAre(4, 7));
  std::vector<std::string> all;
  for (int i = 1; i <= 12; ++i) all.push_back(numberedMessage(i));
  EXPECT_EQ(linesOfFiles(dir, {"app.1.log", "app.log"}), all);
  EXPECT_LT(std::filesystem::file_size(dir.file("app.log")), std::filesystem::file_size(dir.file("app.1.log")));
}

// Rotating on open moves earlier content away, behind the header the first
// opening wrote; with no backups kept, a rotation begins the file afresh.
TEST(LogFileRotation, OnOpenAndWithoutBackups) {
  qxtest::TempDir dir;
  { LogFile seed("old.log", dir.path() / "old.log", std::nullopt, nullptr); seed.append("earlier\r\n", true); }
  { LogFile file("old.log", dir.path() / "old.log", RotationPolicy{1000, 1, true}, headerText); }
  EXPECT_THAT(qxtest::readLines(dir.file("old.1.log")), ElementsAre("earlier", "HEADER"));
  EXPECT_THAT(qxtest::readLines(dir.file("old.log")), ElementsAre("HEADER"));
  {
    LogFile file("none.log", dir.path() / "none.log", RotationPolicy{100, 0, false}, nullptr);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(appendLine(file, i), "");
  }
  EXPECT_THAT(qxtest::readLines(dir.file("none.log")), ElementsAre(numberedMessage(4), numberedMessage(5)));
}

TEST(SharedLogFiles, EverySpellingOfOneFileGetsOneWriter) {
  qxtest::TempDir dir;
  const auto writer = sharedLogFile(dir.file("logs/a.log"), std::nullopt, nullptr);
  for (const std::string& spelling : {dir.file("logs/./a.log"), dir.file("logs/sub/../a.log"), dir.file("./logs/a.log")}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(sharedLogFile(spelling, std::nullopt, nullptr), writer);
  }
  EXPECT_NE(sharedLogFile(dir.file("logs/b.log"), std::nullopt, nullptr), writer);
  EXPECT_THROW(sharedLogFile(dir.file("logs/a.log"), RotationPolicy{0, 1, false}, nullptr), spdlog::spdlog_ex);
}

// A line longer than the buffer is written alone, after what was gathered
// before it and before what follows.
TEST(LogFileLines, LongLinesKeepTheirPlace) {
  qxtest::TempDir dir;
  const std::string longMessage(LogFile::bufferCapacity + 10, 'x');
  {
    LogFile file("long.log", dir.path() / "long.log", std::nullopt, nullptr);
    file.append("before\r\n", false);
    file.append(longMessage + "\r\n", false);
    file.append("after\r\n", false);
  }
  EXPECT_THAT(qxtest::readLines(dir.file("long.log")), ElementsAre("before", longMessage, "after"));
}

// Nothing is logged after the line: the flusher writes it out.
TEST(LogFileLines, AQuietFilesLineArrivesWithoutFurtherLogging) {
  qxtest::TempDir dir;
  LogFile file("quiet.log", dir.path() / "quiet.log", std::nullopt, nullptr);
  file.append("quiet\r\n", false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (qxtest::readFile(dir.file("quiet.log")).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(qxtest::readFile(dir.file("quiet.log")), "quiet\r\n");
}

}  // namespace
