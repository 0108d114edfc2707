// The journal output against a real journald that serves a journal namespace
// of this test alone, read back with journalctl.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"
#include "remote/linux/Daemons.h"
#include "support/ClientLoggers.h"
#include "support/TempDir.h"

namespace {

using qxtest::jsonString;
using qxtest::waitUntil;

class JournaldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string options = "log-auto-config-file off";
    ASSERT_EQ(QX_LOG_Init(options.data(), options.size()), QX_LOG_RESULT_OK);
    ASSERT_TRUE(journal_.start(dir_.path() / "journald.out")) << "systemd-journald did not serve its namespace";
  }
  void TearDown() override {
    for (QX_LOG_Logger* logger : loggers_) QX_LOG_Logger_Free(logger);
    QX_LOG_Deinit();
  }

  QX_LOG_Logger* journalLogger(const std::string& name) {
    QX_LOG_Logger* logger = qxtest::getLogger(name);
    loggers_.push_back(logger);
    EXPECT_EQ(QX_LOG_Logger_SetJournaldOutput(logger, true, journal_.name().data(), journal_.name().size(), false),
              QX_LOG_RESULT_OK);
    return logger;
  }

  // The entries our loggers wrote (journald's own entries left out).
  std::vector<std::string> ourEntries() const {
    std::vector<std::string> ours;
    for (std::string& entry : journal_.entries()) {
      if (entry.find("\"QX_LOGGER\"") != std::string::npos || entry.find("QuorvixLog dropped") != std::string::npos)
        ours.push_back(std::move(entry));
    }
    return ours;
  }

  qxtest::TempDir dir_;
  qxtest::JournalNamespace journal_{qxtest::uniqueName("qxj")};
  std::vector<QX_LOG_Logger*> loggers_;
};

TEST_F(JournaldTest, EveryRecordOfFourThreadsArrivesInOrderWithItsFields) {
  QX_LOG_Logger* logger = journalLogger("/journal/threads");
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(logger, QX_LOG_LEVEL_VERBOSE, false), QX_LOG_RESULT_OK);
  constexpr int threads = 4;
  constexpr int perThread = 1000;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([logger, t] {
      const std::string name = "worker-" + std::to_string(t);
      QX_LOG_SetCurrentThreadName(name.data(), name.size());
      for (int i = 0; i < perThread; ++i) {
        const std::string text = "t=" + std::to_string(t) + " i=" + std::to_string(i);
        QX_LOG_Logger_Log(logger, static_cast<QX_LOG_LogLevel>(i % 7), text.data(), text.size());
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::vector<std::string> entries;
  const auto isRecord = [](const std::string& e) { return jsonString(e, "MESSAGE").rfind("t=", 0) == 0; };
  ASSERT_TRUE(waitUntil(
      [&] {
        entries = ourEntries();
        return std::count_if(entries.begin(), entries.end(), isRecord) >= threads * perThread;
      },
      std::chrono::seconds(60)))
      << "only " << std::count_if(entries.begin(), entries.end(), isRecord) << " records reached the journal";

  // Our level map: verbose, trace, debug 7; info 6; warning 4; error 3; critical 2.
  const std::string priorities[] = {"7", "7", "7", "6", "4", "3", "2"};
  std::map<int, int> next;
  std::map<int, std::string> tids;
  std::set<std::string> distinctTids;
  for (const std::string& entry : entries) {
    if (!isRecord(entry)) continue;
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(jsonString(entry, "MESSAGE").c_str(), "t=%d i=%d", &t, &i), 2) << entry;
    ASSERT_EQ(i, next[t]) << "thread " << t << " out of order or a record twice";
    ++next[t];
    EXPECT_EQ(jsonString(entry, "PRIORITY"), priorities[i % 7]) << entry;
    EXPECT_EQ(jsonString(entry, "QX_LOGGER"), "/journal/threads");
    EXPECT_EQ(jsonString(entry, "SYSLOG_IDENTIFIER"), "remote_journald_linux_test");
    EXPECT_EQ(jsonString(entry, "QX_THREAD_NAME"), "worker-" + std::to_string(t));
    const std::string tid = jsonString(entry, "TID");
    EXPECT_FALSE(tid.empty()) << entry;
    if (tids.count(t) == 0) tids[t] = tid;
    EXPECT_EQ(tids[t], tid) << "one thread, one TID";
    distinctTids.insert(tid);
  }
  for (int t = 0; t < threads; ++t) EXPECT_EQ(next[t], perThread) << "thread " << t;
  EXPECT_EQ(distinctTids.size(), static_cast<std::size_t>(threads));
}

TEST_F(JournaldTest, RecordsLargerThanADatagramArriveWholeAndFieldsAsTheirOwn) {
  QX_LOG_Logger* logger = journalLogger("/journal/large");
  // Past the largest datagram a Unix socket takes (twice wmem_max): the
  // memory file's way. A line feed inside takes the binary field form.
  std::string large;
  for (int i = 0; large.size() < 1024 * 1024; ++i) large += "line " + std::to_string(i) + (i % 50 ? " " : "\n");
  const std::string small = "small\nwith a line feed";
  qxtest::logText(logger, QX_LOG_LEVEL_ERROR, large);
  qxtest::logText(logger, QX_LOG_LEVEL_INFO, small);
  // The record's own fields, a name repaired and a value with a line feed.
  const QX_LOG_Field fields[] = {{"request-id", 10, "r7", 2}, {"trace", 5, "one\ntwo", 7}, {"q", 1, "say \"hi\"", 8}};
  QX_LOG_RecordDetails details{};
  details.size = sizeof details;
  details.fields = fields;
  details.fieldCount = 3;
  ASSERT_EQ(QX_LOG_Logger_LogRecord(logger, QX_LOG_LEVEL_INFO, "with fields", 11, &details), QX_LOG_RESULT_OK);
  std::vector<std::string> entries;
  ASSERT_TRUE(waitUntil(
      [&] {
        entries = ourEntries();
        return entries.size() >= 3;
      },
      std::chrono::seconds(30)));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(jsonString(entries[0], "MESSAGE"), large);
  EXPECT_EQ(jsonString(entries[0], "PRIORITY"), "3");
  EXPECT_EQ(jsonString(entries[1], "MESSAGE"), small);
  EXPECT_EQ(jsonString(entries[2], "MESSAGE"), "with fields");
  EXPECT_EQ(jsonString(entries[2], "REQUEST_ID"), "r7") << entries[2];
  EXPECT_EQ(jsonString(entries[2], "TRACE"), "one\ntwo") << entries[2];
  EXPECT_EQ(jsonString(entries[2], "Q"), "say \"hi\"") << entries[2];
  EXPECT_EQ(jsonString(entries[2], "QX_LOGGER"), "/journal/large");
}

// The daemon stopped and started again while records keep coming: no call
// waits, the records of the gap are dropped and counted, the count is
// reported through the error handling and as an entry of its own, and the
// records after the restart arrive.
TEST_F(JournaldTest, StoppedAndRestartedJournalLosesOnlyTheGapAndSaysSo) {
  QX_LOG_Logger* logger = journalLogger("/journal/restart");
  std::vector<std::string> reports;
  const auto log = [&](const std::string& text) {
    if (QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, text.data(), text.size()) != QX_LOG_RESULT_OK)
      reports.push_back(qxtest::lastErrorMessage());
  };
  for (int i = 0; i < 100; ++i) log("before " + std::to_string(i));
  ASSERT_TRUE(waitUntil([&] { return ourEntries().size() >= 100; }, std::chrono::seconds(30)));

  journal_.stop();
  // Calls made while there is no journal: all of them return, none waits
  // for the journal (the test would hang otherwise, and the count says so).
  std::atomic<int> returned{0};
  std::thread gap([&] {
    for (int i = 0; i < 300; ++i) {
      log("gap " + std::to_string(i));
      ++returned;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  gap.join();
  EXPECT_EQ(returned.load(), 300);

  ASSERT_TRUE(journal_.start(dir_.path() / "journald.out"));
  int after = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        log("after " + std::to_string(after++));
        for (const std::string& entry : ourEntries())
          if (jsonString(entry, "MESSAGE").rfind("after ", 0) == 0) return true;
        return false;
      },
      std::chrono::seconds(30)));
  for (int i = 0; i < 5; ++i) log("after " + std::to_string(after++));  // carries the last report
  const auto entries = ourEntries();

  bool unavailable = false;
  bool dropped = false;
  for (const std::string& report : reports) {
    unavailable = unavailable || report.find("is unavailable") != std::string::npos;
    dropped = dropped || report.find("QuorvixLog dropped") != std::string::npos;
  }
  EXPECT_TRUE(unavailable) << "the journal's absence was not reported";
  EXPECT_TRUE(dropped) << "the dropped records were not reported";
  bool notice = false;
  int before = 0;
  for (const std::string& entry : entries) {
    const std::string message = jsonString(entry, "MESSAGE");
    notice = notice || message.find("QuorvixLog dropped") != std::string::npos;
    if (message.rfind("before ", 0) == 0) ++before;
  }
  EXPECT_TRUE(notice) << "no entry tells of the dropped records";
  EXPECT_EQ(before, 100);
}

}  // namespace
