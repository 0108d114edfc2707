// Files that cannot be opened or rotated: what fails, what is reported, and
// that nothing else is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <spdlog/common.h>

#include "outputs/callback/CallbackSink.h"
#include "support/TempDir.h"
#include "tree/LogLines.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;
using qxtest::messagesIn;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TEST(FileFaults, UncreatableFileThrowsAndTheNodeKeepsItsOutput) {
  qxtest::TempDir dir;
  const std::string old = dir.file("old.log");
  std::ofstream(dir.file("plain")) << "a file, not a directory";
  const std::string impossible = dir.file("plain/sub/new.log");
  const auto parent = getOrCreateLogger("p");
  const auto node = getOrCreateLogger("p/n");
  parent->setOutputFile(old, std::nullopt, false);
  for (const bool recursive : {false, true}) {
    try {
      node->setOutputFile(impossible, std::nullopt, recursive);
      FAIL() << "no exception";
    } catch (const spdlog::spdlog_ex& e) {
      EXPECT_THAT(e.what(), StartsWith("Failed opening file " + impossible + " for writing"));
    }
  }
  EXPECT_THROW(node->setImportantFile(impossible, std::nullopt, false), spdlog::spdlog_ex);
  EXPECT_THROW(node->setOutputFile(impossible, Rotation{100, 1, false}, false), spdlog::spdlog_ex);
  node->logMessage(Level::Meta, "still to the old file");
  // The node has its own (failed) value now: a change above passes it by.
  parent->setOutputFile(dir.file("other.log"), std::nullopt, false);
  node->logMessage(Level::Meta, "old file again");
  parent->logMessage(Level::Meta, "parent moved");
  EXPECT_THAT(messagesIn(old), ElementsAre("still to the old file", "old file again"));
  EXPECT_THAT(messagesIn(dir.file("other.log")), ElementsAre("parent moved"));
  // A failed open leaves nothing in the cache: the next request tries again.
  std::filesystem::remove(dir.file("plain"));
  node->setOutputFile(impossible, std::nullopt, false);
  node->logMessage(Level::Meta, "created at last");
  EXPECT_THAT(messagesIn(impossible), ElementsAre("created at last"));
}

// A recursive set that cannot open its file has still removed the subtree's
// own values: the descendants keep writing where they wrote, but follow the
// next change above them.
TEST(FileFaults, FailedRecursiveSetStillClearsTheSubtreesOwnFiles) {
  qxtest::TempDir dir;
  std::ofstream(dir.file("plain")) << "a file, not a directory";
  const auto node = getOrCreateLogger("f");
  const auto child = getOrCreateLogger("f/c");
  const auto grandchild = getOrCreateLogger("f/c/g");
  child->setOutputFile(dir.file("child.log"), std::nullopt, false);
  grandchild->setOutputFile(dir.file("grandchild.log"), std::nullopt, false);
  EXPECT_THROW(node->setOutputFile(dir.file("plain/x.log"), std::nullopt, true), spdlog::spdlog_ex);
  child->logMessage(Level::Meta, "child as before");
  grandchild->logMessage(Level::Meta, "grandchild as before");
  node->setOutputFile(dir.file("node.log"), std::nullopt, false);
  grandchild->logMessage(Level::Meta, "grandchild follows");
  EXPECT_THAT(messagesIn(dir.file("child.log")), ElementsAre("child as before"));
  EXPECT_THAT(messagesIn(dir.file("grandchild.log")), ElementsAre("grandchild as before"));
  EXPECT_THAT(messagesIn(dir.file("node.log")), ElementsAre("grandchild follows"));
}

// base.ext cannot be renamed to base.1.ext (a non-empty directory holds that
// name). The rename is reported and base.ext keeps every line; the sink
// before it in the node still receives every record. No record failed: the
// caller (QX_LOG_Logger_Log's code) learns of no failure.
TEST(FileFaults, FailedRotationIsReportedAndLoggingGoesOn) {
  qxtest::TempDir dir;
  const std::string path = dir.file("app.log");
  std::filesystem::create_directories(dir.file("app.1.log"));
  std::ofstream(dir.file("app.1.log/keep")) << "x";
  std::vector<std::string> received;
  const auto node = getOrCreateLogger("r");
  node->setMessageCallback([&received](const LogEntry& entry) { received.push_back(entry.message); }, false);
  node->setOutputFile(path, Rotation{150, 1, false}, false);
  ::testing::internal::CaptureStderr();
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(node->logMessage(Level::Meta, "line " + std::to_string(i))) << i;
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(errors, HasSubstr("[/r] {rotating_file_sink: failed renaming " + path + " to " + dir.file("app.1.log")));
  EXPECT_THAT(received, ElementsAre("line 1", "line 2", "line 3", "line 4"));
  EXPECT_THAT(messagesIn(path), ElementsAre("line 1", "line 2", "line 3", "line 4"));
  EXPECT_EQ(qxtest::readFile(dir.file("app.1.log/keep")), "x");
}

}  // namespace
