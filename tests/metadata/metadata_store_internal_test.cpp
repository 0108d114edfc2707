// The metadata store with the tree's file sinks: the live meta lines, and the
// header that every newly opened output file starts with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "common/LogLevels.h"
#include "metadata/MetadataStore.h"
#include "platform/Ids.h"
#include "support/FileLines.h"
#include "support/LogLine.h"
#include "support/TempDir.h"
#include "tree/LoggerNode.h"
#include "tree/TreeHooks.h"

namespace {

using namespace QuorvixLog;

// "YYYY-MM-DDTHH:MM:SS.nnnnnnnnn" in UTC, comparable as text with a line's time.
std::string utcStamp(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<nanoseconds>(when.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1'000'000'000);
  char text[48];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", std::gmtime(&seconds));
  std::snprintf(text + length, sizeof text - length, ".%09lld",
                static_cast<long long>(sinceEpoch % 1'000'000'000));
  return text;
}

// What a test expects of one meta line: the name field and the text.
struct MetaLine {
  std::string loggerName;
  std::string message;
  bool operator==(const MetaLine& other) const {
    return loggerName == other.loggerName && message == other.message;
  }
};

void PrintTo(const MetaLine& line, std::ostream* out) { *out << "[" << line.loggerName << "] " << line.message; }

// The leading meta lines of a file (its header, when it was opened after the
// records were stored), each checked for the fields every meta line shares.
std::vector<MetaLine> leadingMetaLines(const std::vector<std::string>& lines) {
  std::vector<MetaLine> meta;
  for (const std::string& line : lines) {
    const auto fields = qxtest::parseLogLine(line);
    if (!fields || fields->level != "Meta    ") break;
    meta.push_back({fields->loggerName, fields->message});
  }
  return meta;
}

class MetadataStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TreeHooks hooks;
    hooks.outputFileHeader = [](RecordFormat format) { return metadataStore().headerText(format); };
    installTreeHooks(hooks);
  }

  static MetadataStore& store() { return metadataStore(); }

  static void setUserMetadata(const LoggerNode::Ptr& logger, const std::string& key, const std::string& value) {
    store().addRecord(UserMetadataRecord{LoggerReference(logger), key, value});
  }
  static void setDisplayName(const LoggerNode::Ptr& logger, const std::string& name) {
    store().addRecord(DisplayNameRecord{LoggerReference(logger), name});
  }
  static void setThreadName(std::uint64_t threadId, const std::string& name) {
    store().addRecord(ThreadNameRecord{threadId, name});
  }

  // Opens a fresh output file for a new logger of that name, logs one line,
  // closes it again and returns the file's lines.
  std::vector<std::string> linesOfNewFile(const std::string& loggerName, const std::string& fileName) {
    {
      const auto logger = getOrCreateLogger(loggerName);
      logger->setOutputFile(dir.file(fileName), std::nullopt, false);
      logger->logMessage(Level::Info, "first ordinary line");
    }  // the last owner goes: the file is closed and flushed
    return qxtest::readLines(dir.file(fileName));
  }

  qxtest::TempDir dir;
};

TEST_F(MetadataStoreTest, HeaderShowsEveryLiveRecordInStoreOrderWithShortNames) {
  const auto motor = getOrCreateLogger("stage/motor");
  const auto stage = getOrCreateLogger("stage");
  setDisplayName(motor, "Main motor");
  setUserMetadata(stage, "mode", "3");
  setThreadName(42, "main");
  setUserMetadata(motor, "serial", "");  // empty values are kept

  const auto before = std::chrono::system_clock::now();
  const auto lines = linesOfNewFile("pump", "pump.log");
  const auto after = std::chrono::system_clock::now();

  const std::vector<MetaLine> expected = {
      {"motor", "QuorvixLog.LoggerDisplayName:Main motor"},
      {"stage", "mode:3"},
      {"", "QuorvixLog.ThreadName:42:main"},
      {"motor", "serial:"},
  };
  EXPECT_EQ(leadingMetaLines(lines), expected);
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto fields = qxtest::parseLogLine(lines[i]);
    ASSERT_TRUE(fields) << lines[i];
    // Stamped by the opening, not by the setters.
    EXPECT_GE(fields->timestamp, utcStamp(before)) << lines[i];
    EXPECT_LE(fields->timestamp, utcStamp(after)) << lines[i];
    EXPECT_EQ(fields->threadId, Platform::currentThreadId());
  }
  const auto ordinary = qxtest::parseLogLine(lines.back());
  ASSERT_TRUE(ordinary);
  EXPECT_EQ(ordinary->loggerName, "/pump");
  EXPECT_EQ(ordinary->message, "first ordinary line");
}

TEST_F(MetadataStoreTest, EmptyStoreWritesNoHeader) {
  const auto lines = linesOfNewFile("plain", "plain.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("first ordinary line"), std::string::npos);
}

TEST_F(MetadataStoreTest, ReplacementKeepsPositionAndIdentityIsPerLogger) {
  const auto valve = getOrCreateLogger("valve");
  const auto pump = getOrCreateLogger("pump");
  setUserMetadata(valve, "a", "1");
  setDisplayName(valve, "Old name");
  setUserMetadata(valve, "b", "2");
  setUserMetadata(pump, "a", "other logger");  // same key, another logger: a record of its own
  setThreadName(7, "worker");
  setUserMetadata(valve, "a", "new");  // keeps first place
  setDisplayName(valve, "New name");
  setThreadName(7, "renamed");
  setUserMetadata(valve, "A", "keys are compared byte for byte");

  const std::vector<MetaLine> expected = {
      {"valve", "a:new"},
      {"valve", "QuorvixLog.LoggerDisplayName:New name"},
      {"valve", "b:2"},
      {"pump", "a:other logger"},
      {"", "QuorvixLog.ThreadName:7:renamed"},
      {"valve", "A:keys are compared byte for byte"},
  };
  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "reader.log")), expected);
}

TEST_F(MetadataStoreTest, EverySetLogsALiveLineWithTheFullyQualifiedName) {
  const auto motor = getOrCreateLogger("stage/motor");
  const auto root = getRootLogger();
  const std::string motorFile = dir.file("motor.log");
  const std::string rootFile = dir.file("root.log");
  motor->setOutputFile(motorFile, std::nullopt, false);
  root->setOutputFile(rootFile, std::nullopt, false);

  setDisplayName(motor, "Motor");
  setDisplayName(motor, "Motor");  // unchanged value: logged again
  setUserMetadata(motor, "rpm", "1200");
  setThreadName(42, "main");
  store().removeThreadName(42);  // logs nothing
  store().removeThreadName(43);  // no such name: nothing at all

  // Meta records are flushed at once, so the files can be read while open.
  EXPECT_EQ(leadingMetaLines(qxtest::readLines(motorFile)),
            (std::vector<MetaLine>{{"/stage/motor", "QuorvixLog.LoggerDisplayName:Motor"},
                                   {"/stage/motor", "QuorvixLog.LoggerDisplayName:Motor"},
                                   {"/stage/motor", "rpm:1200"}}));
  // The motor has a file of its own, so the root's file holds only the root's
  // records: the thread names.
  EXPECT_EQ(leadingMetaLines(qxtest::readLines(rootFile)),
            (std::vector<MetaLine>{{"", "QuorvixLog.ThreadName:42:main"}}));
  root->clearOutputFile(false);

  EXPECT_EQ(leadingMetaLines(linesOfNewFile("later", "later.log")),
            (std::vector<MetaLine>{{"motor", "QuorvixLog.LoggerDisplayName:Motor"}, {"motor", "rpm:1200"}}));
}

TEST_F(MetadataStoreTest, SwitchedOffLoggerStoresWithoutLogging) {
  const auto quiet = getOrCreateLogger("quiet");
  const std::string quietFile = dir.file("quiet.log");
  quiet->setOutputFile(quietFile, std::nullopt, false);
  quiet->setLogLevel(Level::Off, false);
  setDisplayName(quiet, "Silent");
  quiet->setLogLevel(Level::Info, false);
  quiet->logMessage(Level::Meta, "marker");  // flushes the file

  const auto lines = qxtest::readLines(quietFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("marker"), std::string::npos);
  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "reader.log")),
            (std::vector<MetaLine>{{"quiet", "QuorvixLog.LoggerDisplayName:Silent"}}));
}

TEST_F(MetadataStoreTest, RecordsOfDestroyedLoggersLeaveLaterHeaders) {
  auto gone = getOrCreateLogger("gone");
  const auto kept = getOrCreateLogger("kept");
  setUserMetadata(gone, "k", "old");
  setDisplayName(gone, "Gone");
  setUserMetadata(kept, "k", "kept");
  gone.reset();  // the node is destroyed

  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "first.log")), (std::vector<MetaLine>{{"kept", "k:kept"}}));

  // A logger made again under that name is another logger: its record is
  // appended, the destroyed one's is never matched.
  const auto again = getOrCreateLogger("gone");
  setUserMetadata(again, "k", "new");
  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "second.log")),
            (std::vector<MetaLine>{{"kept", "k:kept"}, {"gone", "k:new"}}));
}

// A long-running program that makes and drops loggers with metadata: the
// records of the dead ones leave the store, and a round costs the same
// however many rounds came before.
TEST_F(MetadataStoreTest, ChurnOfLoggersKeepsTheStoreSmallAndEachRoundAsCheap) {
  constexpr int rounds = 4;
  constexpr int loggersPerRound = 5000;
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < loggersPerRound; ++i) {
      const auto logger = getOrCreateLogger("churn/" + std::to_string(i));
      setDisplayName(logger, "display");
      setUserMetadata(logger, "key", "value");
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_LE(store().recordCount(), 100u) << "round " << round;
  }
  EXPECT_LT(seconds.back(), 3 * seconds.front() + 0.05) << seconds.front() << " s, then " << seconds.back() << " s";
}

TEST_F(MetadataStoreTest, ClearedThreadNameLeavesHeadersAndOthersKeepTheirOrder) {
  setThreadName(1, "one");
  setThreadName(2, "two");
  setThreadName(3, "three");
  store().removeThreadName(2);
  setThreadName(2, "two again");  // appended: its old place is gone
  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "reader.log")),
            (std::vector<MetaLine>{{"", "QuorvixLog.ThreadName:1:one"},
                                   {"", "QuorvixLog.ThreadName:3:three"},
                                   {"", "QuorvixLog.ThreadName:2:two again"}}));
}

TEST_F(MetadataStoreTest, RotatedFilesStartWithTheHeaderAgain) {
  const auto logger = getOrCreateLogger("rotor");
  setDisplayName(logger, "Rotor");
  const std::string base = dir.file("rotor.log");
  logger->setOutputFile(base, Rotation{600, 3, false}, false);
  for (int i = 0; i < 12; ++i) logger->logMessage(Level::Info, "line " + std::to_string(i) + std::string(40, '.'));
  logger->clearOutputFile(false);  // closes the file

  const std::vector<MetaLine> header = {{"rotor", "QuorvixLog.LoggerDisplayName:Rotor"}};
  for (const char* name : {"rotor.log", "rotor.1.log", "rotor.2.log"}) {
    const auto lines = qxtest::readLines(dir.file(name));
    ASSERT_GE(lines.size(), 2u) << name;
    EXPECT_EQ(leadingMetaLines(lines), header) << name;
    EXPECT_NE(lines[1].find("] [/rotor] line "), std::string::npos) << name;
  }
}

TEST_F(MetadataStoreTest, RotationOnOpenGivesBothFilesAHeader) {
  const std::string base = dir.file("onopen.log");
  std::ofstream(base, std::ios::binary) << "from an earlier run\r\n";
  const auto logger = getOrCreateLogger("onopen");
  setDisplayName(logger, "On open");
  logger->setOutputFile(base, Rotation{1 << 20, 2, true}, false);
  logger->clearOutputFile(false);

  const std::vector<MetaLine> header = {{"onopen", "QuorvixLog.LoggerDisplayName:On open"}};
  EXPECT_EQ(leadingMetaLines(qxtest::readLines(base)), header);
  // The earlier content went into the first rotated file, behind the header
  // that the first opening wrote.
  const auto rotated = qxtest::readLines(dir.file("onopen.1.log"));
  ASSERT_EQ(rotated.size(), 2u);
  EXPECT_EQ(rotated[0], "from an earlier run");
  EXPECT_EQ(leadingMetaLines({rotated[1]}), header);
}

TEST_F(MetadataStoreTest, ReopenedPlainFileGetsTheHeaderBelowItsContent) {
  const std::string path = dir.file("again.log");
  std::ofstream(path, std::ios::binary) << "old content\r\n";
  const auto logger = getOrCreateLogger("again");
  setUserMetadata(logger, "run", "2");
  logger->setOutputFile(path, std::nullopt, false);
  logger->clearOutputFile(false);

  const auto lines = qxtest::readLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "old content");
  EXPECT_EQ(leadingMetaLines({lines[1]}), (std::vector<MetaLine>{{"again", "run:2"}}));
}

TEST_F(MetadataStoreTest, ImportantFilesGetLiveMetaLinesButNoHeader) {
  const auto logger = getOrCreateLogger("alarm");
  setUserMetadata(logger, "before", "open");
  const std::string path = dir.file("important.log");
  logger->setImportantFile(path, std::nullopt, false);
  setUserMetadata(logger, "after", "open");
  logger->logMessage(Level::Info, "below warning");
  logger->logMessage(Level::Error, "an error");
  logger->clearImportantFile(false);

  const auto lines = qxtest::readLines(path);
  ASSERT_EQ(lines.size(), 2u);
  const auto live = qxtest::parseLogLine(lines[0]);
  ASSERT_TRUE(live);
  EXPECT_EQ(live->level, "Meta    ");
  EXPECT_EQ(live->loggerName, "/alarm");
  EXPECT_EQ(live->message, "after:open");
  EXPECT_NE(lines[1].find("an error"), std::string::npos);
}

// An output that fails on every record.
class FailingSink : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg&) override { throw std::runtime_error("output failed"); }
  void flush_() override {}
};

TEST_F(MetadataStoreTest, RecordIsStoredEvenWhenAnOutputFailsOnItsLine) {
  const auto logger = getOrCreateLogger("flaky");
  const auto failing = std::make_shared<FailingSink>();
  logger->addSink(failing);
  setDisplayName(logger, "Flaky");  // the logger's error handler reports the failure
  logger->removeSink(failing);
  EXPECT_EQ(leadingMetaLines(linesOfNewFile("reader", "reader.log")),
            (std::vector<MetaLine>{{"flaky", "QuorvixLog.LoggerDisplayName:Flaky"}}));
}

}  // namespace
