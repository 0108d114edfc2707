// What a client function receives: the entry's fields and both formatted
// layouts, for message callbacks and for callback sinks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "QuorvixLog.h"
#include "support/CallbackProbe.h"
#include "support/ClientLoggers.h"
#include "support/LogLine.h"

using qxtest::CallbackProbe;
using qxtest::getLogger;
using qxtest::logText;

namespace {

constexpr long long ticksPerSecond = 10'000'000;  // 100 ns intervals

// Truncated to whole ticks since the epoch. Tests read it just before and just after logging and
// expect the entry's time in between, both ends included, as two readings can fall in the same
// tick.
long long nowInTicks() {
  using namespace std::chrono;
  return duration_cast<duration<long long, std::ratio<1, ticksPerSecond>>>(system_clock::now().time_since_epoch())
      .count();
}

// "YYYY-MM-DDTHH:MM:SS.fffffff" in UTC: the printed time to 100 ns.
std::string utcText(long long ticks) {
  // Whole seconds go to strftime and the remainder becomes seven digits: 15'000'000 ticks give
  // "1970-01-01T00:00:01" and ".5000000", 27 characters in all.
  const std::time_t seconds = static_cast<std::time_t>(ticks / ticksPerSecond);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", std::gmtime(&seconds));
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, ".%07lld", ticks % ticksPerSecond);
  return std::string(date) + fraction;
}

// "YYYY-MM-DD HH:MM:SS.mmm" in local time, as spdlog's default layout shows it.
std::string localText(long long ticks) {
  const std::time_t seconds = static_cast<std::time_t>(ticks / ticksPerSecond);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
  char millis[8];
  // 10'000 ticks make a millisecond, and the division cuts off rather than rounds: a remainder of
  // 2'345'678 prints as ".234".
  std::snprintf(millis, sizeof millis, ".%03lld", (ticks % ticksPerSecond) / 10'000);
  return std::string(date) + millis;
}

class CallbackDelivery : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on a library that
  // did not start; TearDown still follows.
  void SetUp() override { ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK); }

  // The single entry the probe received, checked for the fields that do not
  // depend on the layout.
  static qxtest::ReceivedEntry onlyEntry(const CallbackProbe& probe, long long before, long long after) {
    const auto entries = probe.entries();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. An empty list has
    // then been noted as a failure, and the early return keeps front() from being called on it.
    EXPECT_EQ(entries.size(), 1u);
    if (entries.empty()) return {};
    const auto& entry = entries.front();
    EXPECT_GE(entry.time, before);
    EXPECT_LE(entry.time, after);
    EXPECT_EQ(entry.formattedMessage.substr(entry.formattedMessage.size() - 2), "\r\n");
    return entry;
  }

  void TearDown() override { QX_LOG_Deinit(); }
};

// The message callback's line is the library's layout in UTC; its time and
// thread fields are the entry's.
void expectLibraryLayout(const qxtest::ReceivedEntry& entry, const std::string& levelName) {
  const std::string line = entry.formattedMessage.substr(0, entry.formattedMessage.size() - 2);
  const auto fields = qxtest::parseLogLine(line);
  ASSERT_TRUE(fields) << line;
  EXPECT_EQ(fields->level, levelName);
  EXPECT_EQ(fields->loggerName, entry.loggerName);
  EXPECT_EQ(fields->message, entry.message);
  EXPECT_EQ(fields->threadId, entry.threadId);
  // The first 27 characters are date, time and seven decimals, the length utcText returns;
  // whatever follows in the timestamp is not compared.
  EXPECT_EQ(fields->timestamp.substr(0, 27), utcText(entry.time));
}

TEST_F(CallbackDelivery, RootRecordReachesMessageCallbackWithEmptyName) {
  CallbackProbe probe;
  QX_LOG_Logger* root = getLogger("");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, &CallbackProbe::deliver, &probe, &CallbackProbe::release, false),
            QX_LOG_RESULT_OK);

  const long long before = nowInTicks();
  logText(root, QX_LOG_LEVEL_INFO, "engine started");
  const long long after = nowInTicks();

  const auto entry = onlyEntry(probe, before, after);
  EXPECT_EQ(entry.loggerName, "");
  EXPECT_EQ(entry.level, QX_LOG_LEVEL_INFO);
  EXPECT_EQ(entry.message, "engine started");
  expectLibraryLayout(entry, "Info    ");
  // This layout keeps the name's brackets with nothing between them, whereas the callback sink's
  // layout drops that part for the root.
  EXPECT_NE(entry.formattedMessage.find("] [] engine started\r\n"), std::string::npos) << entry.formattedMessage;
  QX_LOG_Logger_ClearMessageCallback(root, false);  // the root outlives the probe
  QX_LOG_Logger_Free(root);
}

TEST_F(CallbackDelivery, DescendantRecordArrivesUnderItsOwnName) {
  CallbackProbe probe;
  QX_LOG_Logger* stage = getLogger("stage");
  QX_LOG_Logger* motor = getLogger("stage/motor");  // made before the callback is set
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(stage, &CallbackProbe::deliver, &probe, &CallbackProbe::release, false),
            QX_LOG_RESULT_OK);
  QX_LOG_Logger* axis = getLogger("stage/motor/axis");  // made after: starts with it

  logText(motor, QX_LOG_LEVEL_WARNING, "hot");
  logText(axis, QX_LOG_LEVEL_ERROR, "stuck");

  const auto entries = probe.entries();
  ASSERT_EQ(entries.size(), 2u);
  // Entries carry the full name with a leading separator, although the loggers were asked for
  // without one, and name the logger that was written to, not stage, where the callback sits.
  EXPECT_EQ(entries[0].loggerName, "/stage/motor");
  EXPECT_EQ(entries[0].level, QX_LOG_LEVEL_WARNING);
  expectLibraryLayout(entries[0], "Warning ");
  EXPECT_EQ(entries[1].loggerName, "/stage/motor/axis");
  EXPECT_EQ(entries[1].message, "stuck");
  expectLibraryLayout(entries[1], "Error   ");
  for (auto* logger : {axis, motor, stage}) QX_LOG_Logger_Free(logger);
}

TEST_F(CallbackDelivery, CallbackSinkUsesDefaultLocalTimeLayout) {
  CallbackProbe probe;
  QX_LOG_Sink* sink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, &CallbackProbe::release, &sink),
            QX_LOG_RESULT_OK);
  QX_LOG_Logger* root = getLogger("");
  QX_LOG_Logger* pump = getLogger("plant/pump");
  ASSERT_EQ(QX_LOG_Logger_AddSink(root, sink), QX_LOG_RESULT_OK);  // reaches the living subtree
  QX_LOG_Logger* seal = getLogger("plant/pump/seal");              // made later: copies it
  // Changing the loggers' other outputs must leave the sink's own layout alone.
  CallbackProbe other;
  // Set recursively, so seal gets it as well; other is read after the loop to show that both
  // outputs were served.
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(pump, &CallbackProbe::deliver, &other, nullptr, true), QX_LOG_RESULT_OK);
  // The seal case logs at VERBOSE, so the lower level has to reach down from pump to seal.
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(pump, QX_LOG_LEVEL_VERBOSE, true), QX_LOG_RESULT_OK);

  struct Case {
    QX_LOG_Logger* logger;
    QX_LOG_LogLevel level;
    std::string text;
    std::string expectedTail;  // after the time part
  };
  // Each tail starts at the bracket that closes the time. Level names are filled up to eight
  // characters, so "Info" has four spaces after it and "Critical" none.
  const Case cases[] = {
      {root, QX_LOG_LEVEL_INFO, "from the root", "] [Info    ] from the root\r\n"},  // no name part
      {pump, QX_LOG_LEVEL_CRITICAL, "dry run", "] [/plant/pump] [Critical] dry run\r\n"},
      {seal, QX_LOG_LEVEL_VERBOSE, "leak check", "] [/plant/pump/seal] [Verbose ] leak check\r\n"},
  };
  for (const auto& c : cases) {
    // The probe is shared by the cases and keeps its earlier entries, so the check is for one more
    // than before: 0 to 1, then 1 to 2, then 2 to 3.
    const auto countBefore = probe.entries().size();
    const long long before = nowInTicks();
    logText(c.logger, c.level, c.text);
    const long long after = nowInTicks();
    const auto entries = probe.entries();
    ASSERT_EQ(entries.size(), countBefore + 1) << c.text;
    const auto& entry = entries.back();
    EXPECT_GE(entry.time, before);
    EXPECT_LE(entry.time, after);
    EXPECT_EQ(entry.level, c.level);
    EXPECT_EQ(entry.message, c.text);
    // The time part is rebuilt from the entry itself, which ties the printed local time to the
    // reported one without a fixed clock value.
    EXPECT_EQ(entry.formattedMessage, "[" + localText(entry.time) + c.expectedTail) << c.text;
  }

  // The root's record is absent because this callback was set on pump, below the root.
  EXPECT_EQ(other.messages(), (std::vector<std::string>{"dry run", "leak check"}));

  // The probes end with the test body, before TearDown runs, so the outputs that point at them are
  // let go here.
  QX_LOG_Logger_RemoveSink(root, sink);
  QX_LOG_Sink_Free(sink);
  QX_LOG_Logger_Free(seal);
  QX_LOG_Logger_Free(pump);
  QX_LOG_Logger_Free(root);
}

TEST_F(CallbackDelivery, ThreadIdIsTheLoggingThreadsId) {
  // The thread name record carries the calling thread's id in its text and is
  // logged by that thread: both numbers must agree with the entry's.
  CallbackProbe probe;
  QX_LOG_Logger* root = getLogger("");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, &CallbackProbe::deliver, &probe, &CallbackProbe::release, false),
            QX_LOG_RESULT_OK);
  // No logger is named in this call, yet the root's callback gets one record from it. The 4 is the
  // length of "main".
  ASSERT_EQ(QX_LOG_SetCurrentThreadName("main", 4), QX_LOG_RESULT_OK);

  const auto entries = probe.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, QX_LOG_LEVEL_META);
  EXPECT_EQ(entries[0].message, "QuorvixLog.ThreadName:" + std::to_string(entries[0].threadId) + ":main");
  expectLibraryLayout(entries[0], "Meta    ");
  QX_LOG_Logger_ClearMessageCallback(root, false);
  QX_LOG_Logger_Free(root);
}

TEST_F(CallbackDelivery, MetaRecordsReachBothKinds) {
  CallbackProbe viaSetting;
  CallbackProbe viaSink;
  QX_LOG_Logger* valve = getLogger("valve");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(valve, &CallbackProbe::deliver, &viaSetting, nullptr, false),
            QX_LOG_RESULT_OK);
  QX_LOG_Sink* sink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &viaSink, nullptr, &sink), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_AddSink(valve, sink), QX_LOG_RESULT_OK);

  // Each of the two setters writes one meta record under the logger's name, so each probe ends
  // with two entries in call order. The lengths leave out the terminator: "Inlet valve" is 11.
  ASSERT_EQ(QX_LOG_Logger_SetDisplayName(valve, "Inlet valve", 11), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetUserMetadata(valve, "serial", 6, "A-17", 4), QX_LOG_RESULT_OK);

  for (const CallbackProbe* probe : {&viaSetting, &viaSink}) {
    const auto entries = probe->entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
      EXPECT_EQ(entry.level, QX_LOG_LEVEL_META);
      EXPECT_EQ(entry.loggerName, "/valve");
    }
    EXPECT_EQ(entries[0].message, "QuorvixLog.LoggerDisplayName:Inlet valve");
    EXPECT_EQ(entries[1].message, "serial:A-17");
  }
  QX_LOG_Logger_RemoveSink(valve, sink);
  QX_LOG_Sink_Free(sink);
  QX_LOG_Logger_Free(valve);
}

TEST_F(CallbackDelivery, NullCallbackOverridesInheritedOneUntilCleared) {
  CallbackProbe probe;
  QX_LOG_Logger* line = getLogger("line");
  QX_LOG_Logger* cell = getLogger("line/cell");
  QX_LOG_Logger* robot = getLogger("line/cell/robot");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(line, &CallbackProbe::deliver, &probe, &CallbackProbe::release, false),
            QX_LOG_RESULT_OK);

  // A null function counts as a setting of cell's own: it hides line's callback from cell and from
  // robot below it. The user data and release function passed along are not taken up, as freed()
  // is still 0 after the clear.
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(cell, nullptr, &probe, &CallbackProbe::release, false), QX_LOG_RESULT_OK);
  logText(cell, QX_LOG_LEVEL_INFO, "silenced cell");
  logText(robot, QX_LOG_LEVEL_INFO, "silenced robot");
  logText(line, QX_LOG_LEVEL_INFO, "line still delivers");
  EXPECT_EQ(probe.messages(), std::vector<std::string>{"line still delivers"});

  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(cell, false), QX_LOG_RESULT_OK);
  logText(robot, QX_LOG_LEVEL_INFO, "robot back");
  EXPECT_EQ(probe.messages(), (std::vector<std::string>{"line still delivers", "robot back"}));
  EXPECT_EQ(probe.freed(), 0);  // the ancestor's registration was never touched

  for (auto* logger : {robot, cell, line}) QX_LOG_Logger_Free(logger);
  EXPECT_EQ(probe.freed(), 1);
}

TEST_F(CallbackDelivery, RecordsBelowTheLevelReachNoCallback) {
  CallbackProbe probe;
  QX_LOG_Logger* quiet = getLogger("quiet");
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(quiet, QX_LOG_LEVEL_WARNING, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(quiet, &CallbackProbe::deliver, &probe, nullptr, false), QX_LOG_RESULT_OK);
  logText(quiet, QX_LOG_LEVEL_INFO, "dropped");
  // Logged exactly at the threshold, which still passes: the limit is inclusive.
  logText(quiet, QX_LOG_LEVEL_WARNING, "kept");
  EXPECT_EQ(probe.messages(), std::vector<std::string>{"kept"});
  QX_LOG_Logger_Free(quiet);
}

// What a callback reads of a record whose message holds a NUL: the strings
// stop there for C, the lengths say where they end. Both kinds of callback,
// and no lengths outside a callback.
struct WholeTexts {
  std::string message;
  std::string formatted;
  // Stays at -1 if the callback never runs, which the later check against QX_LOG_RESULT_OK would
  // show.
  int code = -1;
};

// Serves as the client function for both kinds. The lengths have to be asked for in here, while
// the record is being delivered on this thread.
void keepWholeTexts(void* userData, const char*, int, long long, unsigned long long, const char* message,
                    const char* formattedMessage) {
  auto& texts = *static_cast<WholeTexts*>(userData);
  size_t messageLength = 0;
  size_t formattedLength = 0;
  texts.code = QX_LOG_GetCallbackRecordLengths(&messageLength, &formattedLength);
  // With the length given, assign copies through the NUL; from the pointer alone it would stop
  // after "before".
  texts.message.assign(message, messageLength);
  texts.formatted.assign(formattedMessage, formattedLength);
}

TEST_F(CallbackDelivery, LengthsCarryAMessageWithANulWhole) {
  // 6 + 1 + 5 bytes. The length is passed because the constructor from a plain literal would end
  // at the NUL.
  const std::string text("before\0after", 12);
  QX_LOG_Logger* logger = getLogger("nul");
  WholeTexts viaCallback;
  WholeTexts viaSink;
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(logger, keepWholeTexts, &viaCallback, nullptr, false), 0);
  QX_LOG_Sink* sink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(keepWholeTexts, &viaSink, nullptr, &sink), 0);
  ASSERT_EQ(QX_LOG_Logger_AddSink(logger, sink), 0);
  logText(logger, QX_LOG_LEVEL_INFO, text);
  for (const WholeTexts* texts : {&viaCallback, &viaSink}) {
    SCOPED_TRACE(texts == &viaSink ? "callback sink" : "message callback");
    EXPECT_EQ(texts->code, QX_LOG_RESULT_OK);
    EXPECT_EQ(texts->message, text);
    // Guards the subtraction below, which would wrap round on a text shorter than 14 bytes. Just
    // the tail is compared, since the two layouts begin differently.
    ASSERT_GE(texts->formatted.size(), text.size() + 2);
    EXPECT_EQ(texts->formatted.substr(texts->formatted.size() - text.size() - 2), text + "\r\n");
  }
  // An arbitrary starting value: finding it unchanged shows that the refused call wrote nothing to
  // its output.
  size_t length = 99;
  EXPECT_EQ(QX_LOG_GetCallbackRecordLengths(&length, nullptr), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(length, 99u);
  EXPECT_EQ(qxtest::lastErrorMessage(), "No record is being delivered to a callback on this thread");
  ASSERT_EQ(QX_LOG_Logger_RemoveSink(logger, sink), 0);
  ASSERT_EQ(QX_LOG_Sink_Free(sink), 0);
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, false), 0);
  QX_LOG_Logger_Free(logger);
}

}  // namespace
