// The metadata exports as a client sees them: the texts of the meta records,
// the logger that carries each, thread ids that match the lines, argument
// handling, and calls that need no initialisation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"
#include "support/CallbackProbe.h"
#include "support/ClientLoggers.h"
#include "support/FileLines.h"
#include "support/LogLine.h"
#include "support/TempDir.h"

using qxtest::CallbackProbe;
using qxtest::getLogger;

namespace {

class MetadataExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK);
    root = getLogger("");
    // Every logger inherits the root's callback, so the probe sees all records.
    ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, &CallbackProbe::deliver, &probe, nullptr, false),
              QX_LOG_RESULT_OK);
  }
  void TearDown() override {
    QX_LOG_Logger_ClearMessageCallback(root, false);
    QX_LOG_Logger_Free(root);
    QX_LOG_Deinit();
  }

  CallbackProbe probe;
  QX_LOG_Logger* root = nullptr;
};

TEST_F(MetadataExports, EachSetterLogsItsTextAsAMetaRecordOfItsLogger) {
  QX_LOG_Logger* motor = getLogger("stage/motor");
  // Lengths are taken as given: the texts need no terminating NUL.
  const char displayName[] = "Main motor (spare)";
  const char key[] = "modeXX";
  const char value[] = "3YY";
  ASSERT_EQ(QX_LOG_Logger_SetDisplayName(motor, displayName, 10), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetUserMetadata(motor, key, 4, value, 1), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetUserMetadata(motor, nullptr, 0, "", 0), QX_LOG_RESULT_OK);  // empty key and value
  ASSERT_EQ(QX_LOG_SetThreadName(42, "main", 4), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_SetThreadName(UINT64_MAX, "", 0), QX_LOG_RESULT_OK);  // any id, any name

  struct Expected {
    std::string loggerName;
    std::string message;
  };
  const std::vector<Expected> expected = {
      {"/stage/motor", "QuorvixLog.LoggerDisplayName:Main motor"},
      {"/stage/motor", "mode:3"},
      {"/stage/motor", ":"},
      {"", "QuorvixLog.ThreadName:42:main"},
      {"", "QuorvixLog.ThreadName:18446744073709551615:"},
  };
  const auto entries = probe.entries();
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(entries[i].level, QX_LOG_LEVEL_META) << i;
    EXPECT_EQ(entries[i].loggerName, expected[i].loggerName) << i;
    EXPECT_EQ(entries[i].message, expected[i].message) << i;
  }
  QX_LOG_Logger_Free(motor);
}

TEST_F(MetadataExports, RefusedArgumentsStoreAndLogNothing) {
  QX_LOG_Logger* valve = getLogger("valve");
  EXPECT_EQ(QX_LOG_Logger_SetDisplayName(nullptr, "x", 1), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_Logger_SetDisplayName(valve, nullptr, 3), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_Logger_SetUserMetadata(valve, nullptr, 1, "v", 1), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_Logger_SetUserMetadata(valve, "k", 1, nullptr, 1), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_SetThreadName(7, nullptr, 2), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_SetCurrentThreadName(nullptr, 2), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_TRUE(probe.entries().empty());

  qxtest::TempDir dir;
  const std::string path = dir.file("valve.log");
  qxtest::setOutputFile(valve, path);
  QX_LOG_Logger_Free(valve);  // closes the file
  EXPECT_TRUE(qxtest::readLines(path).empty()) << "nothing was stored, so no header";
}

TEST_F(MetadataExports, CurrentThreadNameMatchesTheThreadFieldOfItsLines) {
  qxtest::TempDir dir;
  QX_LOG_Logger* worker = getLogger("worker");
  const std::string workerFile = dir.file("worker.log");
  qxtest::setOutputFile(worker, workerFile);
  std::thread([&] {
    ASSERT_EQ(QX_LOG_SetCurrentThreadName("pump thread", 11), QX_LOG_RESULT_OK);
    qxtest::logText(worker, QX_LOG_LEVEL_META, "from the pump thread");  // meta: flushed at once
  }).join();
  ASSERT_EQ(QX_LOG_SetCurrentThreadName("main", 4), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_ClearCurrentThreadName(), QX_LOG_RESULT_OK);

  const auto workerLines = qxtest::readLines(workerFile);
  ASSERT_EQ(workerLines.size(), 1u);
  const auto workerLine = qxtest::parseLogLine(workerLines[0]);
  ASSERT_TRUE(workerLine);

  // A file opened now lists the pump thread under the id of its lines; the
  // main thread's name was cleared.
  const std::string laterFile = dir.file("later.log");
  QX_LOG_Logger* later = getLogger("later");
  qxtest::setOutputFile(later, laterFile);
  QX_LOG_Logger_Free(later);
  const auto header = qxtest::readLines(laterFile);
  ASSERT_EQ(header.size(), 1u);
  const auto named = qxtest::parseLogLine(header[0]);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->message, "QuorvixLog.ThreadName:" + std::to_string(workerLine->threadId) + ":pump thread");
  EXPECT_EQ(named->loggerName, "");
  QX_LOG_Logger_Free(worker);
}

TEST_F(MetadataExports, ClearingAThreadNameLogsNothing) {
  ASSERT_EQ(QX_LOG_SetThreadName(5, "five", 4), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_ClearThreadName(5), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_ClearThreadName(5), QX_LOG_RESULT_OK);  // no longer named
  ASSERT_EQ(QX_LOG_ClearThreadName(6), QX_LOG_RESULT_OK);  // never named
  EXPECT_EQ(probe.messages(), std::vector<std::string>{"QuorvixLog.ThreadName:5:five"});
}

TEST(MetadataWithoutInitialisation, SettersNeitherNeedItNorWarn) {
  // Getting the root without initialisation writes the deprecation warning
  // once; the metadata calls after it must not add another.
  CallbackProbe probe;
  QX_LOG_Logger* root = getLogger("");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, &CallbackProbe::deliver, &probe, nullptr, false),
            QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_SetCurrentThreadName("early", 5), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_SetDisplayName(root, "Root", 4), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_SetUserMetadata(root, "k", 1, "v", 1), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_ClearCurrentThreadName(), QX_LOG_RESULT_OK);
  const auto entries = probe.entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) EXPECT_EQ(entry.level, QX_LOG_LEVEL_META) << entry.message;
  QX_LOG_Logger_ClearMessageCallback(root, false);
  QX_LOG_Logger_Free(root);
}

}  // namespace
