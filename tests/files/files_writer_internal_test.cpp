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

#include "files/Flusher.h"
#include "files/LogFile.h"
#include "outputs/file/FileOutput.h"
#include "outputs/file/LogFileSink.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog::Files;
using QuorvixLog::Rotation;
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
  } catch (const std::exception& failure) {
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
    LogFile file("app.log", dir.path() / "app.log", Rotation{100, 3, false}, headerText);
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
    LogFile file("app.log", dir.path() / "app.log", Rotation{100, 1, false}, nullptr);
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
  {
    LogFile seed("old.log", dir.path() / "old.log", std::nullopt, nullptr);
    seed.append("earlier\r\n", true);
  }
  { LogFile file("old.log", dir.path() / "old.log", Rotation{1000, 1, true}, headerText); }
  EXPECT_THAT(qxtest::readLines(dir.file("old.1.log")), ElementsAre("earlier", "HEADER"));
  EXPECT_THAT(qxtest::readLines(dir.file("old.log")), ElementsAre("HEADER"));
  {
    LogFile file("none.log", dir.path() / "none.log", Rotation{100, 0, false}, nullptr);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(appendLine(file, i), "");
  }
  EXPECT_THAT(qxtest::readLines(dir.file("none.log")), ElementsAre(numberedMessage(4), numberedMessage(5)));
}

// The writer under a file output's sink.
const LogFile* writerOf(const QuorvixLog::SinkPtr& sink) {
  return &static_cast<const QuorvixLog::LogFileSink&>(*sink).writer();
}

// The sinks of the two roles are of their own; the writer under them is one
// per file, found by any spelling.
TEST(SharedLogFiles, EverySpellingOfOneFileGetsOneWriter) {
  using QuorvixLog::fileOutput;
  using QuorvixLog::FileRole;
  qxtest::TempDir dir;
  const auto output = fileOutput(FileRole::OutputFile, dir.file("logs/a.log"), std::nullopt, nullptr);
  const LogFile* writer = writerOf(output);
  for (const std::string& spelling :
       {dir.file("logs/./a.log"), dir.file("logs/sub/../a.log"), dir.file("./logs/a.log")}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(writerOf(fileOutput(FileRole::ImportantFile, spelling, std::nullopt, nullptr)), writer);
  }
  const auto other = fileOutput(FileRole::OutputFile, dir.file("logs/b.log"), std::nullopt, nullptr);
  EXPECT_NE(writerOf(other), writer);
  EXPECT_THROW(fileOutput(FileRole::ImportantFile, dir.file("logs/a.log"), Rotation{0, 1, false}, nullptr),
               spdlog::spdlog_ex);
}

// Four kinds of sink per file (role, with or without rotation): a living one
// of the kind comes back as it is, even for values a new one would refuse;
// a sink of another kind is made over the same writer, and its values are
// checked.
TEST(SharedLogFiles, ALivingSinkOfItsKindIsReturnedAsItIs) {
  using QuorvixLog::fileOutput;
  using QuorvixLog::FileRole;
  qxtest::TempDir dir;
  const std::string name = dir.file("kinds.log");
  const std::string otherSpelling = dir.file("./kinds.log");
  const struct {
    FileRole role;
    FileRole otherRole;
    spdlog::level::level_enum threshold;
  } cases[] = {{FileRole::OutputFile, FileRole::ImportantFile, spdlog::level::level_enum(0)},
               {FileRole::ImportantFile, FileRole::OutputFile, spdlog::level::level_enum(4)}};
  const auto first = fileOutput(FileRole::OutputFile, name, std::nullopt, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    const auto rotating = fileOutput(c.role, name, Rotation{1 << 20, 2, false}, nullptr);
    EXPECT_EQ(rotating->level(), c.threshold);
    EXPECT_EQ(writerOf(rotating), writerOf(first));
    EXPECT_EQ(fileOutput(c.role, otherSpelling, Rotation{0, 1, true}, nullptr), rotating);
    const auto plain = fileOutput(c.role, name, std::nullopt, nullptr);
    EXPECT_NE(plain, rotating);
    EXPECT_EQ(plain->level(), c.threshold);
    EXPECT_EQ(writerOf(plain), writerOf(first));
    EXPECT_THROW(fileOutput(c.otherRole, name, Rotation{10, 200001, false}, nullptr), spdlog::spdlog_ex);
  }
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

// Nothing is logged after the line: the flusher writes it out, also when it
// was stopped (as by the last QX_LOG_Deinit) before the line came.
TEST(LogFileLines, AQuietFilesLineArrivesWithoutFurtherLogging) {
  for (const bool stoppedBefore : {false, true}) {
    SCOPED_TRACE(stoppedBefore ? "flusher stopped before" : "flusher as it is");
    qxtest::TempDir dir;
    LogFile file("quiet.log", dir.path() / "quiet.log", std::nullopt, nullptr);
    if (stoppedBefore) stopFlusher();
    file.append("quiet\r\n", false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (qxtest::readFile(dir.file("quiet.log")).empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(qxtest::readFile(dir.file("quiet.log")), "quiet\r\n");
  }
}

}  // namespace
