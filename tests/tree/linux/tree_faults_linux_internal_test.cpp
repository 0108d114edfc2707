// Write failures and vanished directories, which need Linux's /dev/full and
// its leave to remove directories that hold open files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "files/LogFile.h"
#include "outputs/callback/CallbackSink.h"
#include "support/TempDir.h"
#include "tree/LogLines.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;
using qxtest::messagesIn;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Every write to /dev/full fails once the stream's buffer must go out. The
// error reaches spdlog's handler on standard error and the caller; the sinks
// before and after the file in the node receive every record, and so does
// another node's file.
TEST(FileFaultsLinux, WritesThatFailAreReportedAndLoggingGoesOn) {
  qxtest::TempDir dir;
  std::vector<std::string> before;
  std::vector<std::string> after;
  const auto node = getOrCreateLogger("full");
  const auto other = getOrCreateLogger("other");
  node->setMessageCallback([&before](const LogEntry& entry) { before.push_back(entry.message); }, false);
  node->setOutputFile("/dev/full", std::nullopt, false);
  node->addSink(std::make_shared<CallbackSink>(
      [&after](const LogEntry& entry) { after.push_back(entry.message); }));
  other->setOutputFile(dir.file("other.log"), std::nullopt, false);

  ::testing::internal::CaptureStderr();
  const std::string big(1000, 'x');
  constexpr int count = 100;  // more than a file's buffer holds
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    if (node->logMessage(Level::Info, big)) ++failures;
    other->logMessage(Level::Info, std::to_string(i));
  }
  EXPECT_TRUE(node->logMessage(Level::Meta, "meta"));
  other->logMessage(Level::Meta, "done");
  const std::string errors = ::testing::internal::GetCapturedStderr();

  EXPECT_THAT(errors, HasSubstr("***] ["));
  EXPECT_THAT(errors, HasSubstr("] [/full] {Failed writing to file /dev/full"));
  EXPECT_EQ(before.size(), count + 1u);
  EXPECT_EQ(after.size(), count + 1u);
  EXPECT_GT(failures, 0);
  EXPECT_EQ(messagesIn(dir.file("other.log")).size(), count + 1u);
}

TEST(FileFaultsLinux, FailedFlushOfAMetaRecordIsReported) {
  const auto node = getOrCreateLogger("full");
  node->setOutputFile("/dev/full", std::nullopt, false);
  ::testing::internal::CaptureStderr();
  node->logMessage(Level::Meta, "short");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("[/full] {Failed flush to file /dev/full"));
}

// The folder goes while both files are open. At the first write-out after
// the writers' next look at the names, files and folder are made again and
// the lines land there, none in the removed files.
TEST(FileFaultsLinux, RemovedLogDirectoryComesBackAtTheNextWriteOut) {
  qxtest::TempDir dir;
  const std::string plain = dir.file("logs/plain.log");
  const std::string rotating = dir.file("logs/rot.log");
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  a->setOutputFile(plain, std::nullopt, false);
  b->setOutputFile(rotating, Rotation{150, 2, false}, false);
  a->logMessage(Level::Meta, "before");
  b->logMessage(Level::Meta, "rot before");
  std::filesystem::remove_all(dir.file("logs"));
  std::this_thread::sleep_for(Files::LogFile::identityCheckInterval + std::chrono::milliseconds(50));
  ::testing::internal::CaptureStderr();
  a->logMessage(Level::Meta, "into the new file");
  for (int i = 1; i <= 3; ++i) b->logMessage(Level::Meta, "rot " + std::to_string(i));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(messagesIn(plain), ElementsAre("into the new file"));
  std::vector<std::string> rotated;
  for (const char* name : {"logs/rot.2.log", "logs/rot.1.log", "logs/rot.log"})
    for (const auto& message : messagesIn(dir.file(name))) rotated.push_back(message);
  EXPECT_THAT(rotated, ElementsAre("rot 1", "rot 2", "rot 3"));
}

}  // namespace
