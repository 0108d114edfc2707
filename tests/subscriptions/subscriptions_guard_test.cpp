// The guard inside tree change callbacks, and the end of the process with
// subscriptions still registered, through the C interface.
#include <QuorvixLog.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "interface/ClientSupport.h"

namespace {

using ::testing::IsEmpty;

const char* const guardMessage = "Attempted to call a QuorvixLog function from inside a tree change callback";

using qxtest::getOrCreate;
using qxtest::lastError;

void freeLogger(QX_LOG_Logger* logger) { EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK); }
// Gives null when there is no such logger. A handle it does return must be freed like any other.
QX_LOG_Logger* find(const std::string& name) { return qxtest::get(name); }

// ---------------------------------------------------------------- the guard

// Objects made before the callbacks run, for the calls made from inside them.
struct GuardFixture {
  QX_LOG_Logger* host = nullptr;
  QX_LOG_Sink* sink = nullptr;
};

// One export with its arguments bound; the call gives back the result code, and the name serves
// the failure text.
struct GuardedCall {
  const char* name;
  std::function<int(GuardFixture&)> call;
};

void ignoreRecord(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}
void ignoreTreeChange(void*, const char*, size_t) {}

// Every export that takes the library lock. Each is called with arguments
// that would succeed outside a callback; out-parameters start as a sentinel
// that must stay.
std::vector<GuardedCall> guardedCalls() {
  // A non-null value that no real handle has, so that both a new handle and a null written to the
  // out-parameter would be noticed.
  static QX_LOG_Logger* const sentinelLogger = reinterpret_cast<QX_LOG_Logger*>(std::uintptr_t{0x5eed});
  static QX_LOG_Sink* const sentinelSink = reinterpret_cast<QX_LOG_Sink*>(std::uintptr_t{0x5eed});
  // Wraps a call that hands out a logger: it passes in the sentinel, checks that it is still there
  // afterwards and returns the code. The inner function is captured by copy because the wrapper
  // outlives this call.
  auto creating = [](std::function<int(GuardFixture&, QX_LOG_Logger**)> create) {
    return [create](GuardFixture& f) {
      QX_LOG_Logger* out = sentinelLogger;
      const int code = create(f, &out);
      EXPECT_EQ(out, sentinelLogger);
      return code;
    };
  };
  // The arguments refer to things that exist while the callback runs: "host" is registered, and
  // subscription 1 is the one whose callback makes these calls. A missing guard would therefore
  // change real state, which the test looks for afterwards.
  return {
      {"InitWithVersionCheck",
       [](GuardFixture&) { return QX_LOG_InitWithVersionCheck(2, 8, 1, "log-enforce-init", 16); }},
      {"Deinit", [](GuardFixture&) { return QX_LOG_Deinit(); }},
      {"Configure", [](GuardFixture&) { return QX_LOG_Configure("log-enforce-init", 16); }},
      {"ConfigureFromFile", [](GuardFixture&) { return QX_LOG_ConfigureFromFile("missing.cfg", 11, true); }},
      {"Logger_Create", creating([](GuardFixture&, QX_LOG_Logger** out) { return QX_LOG_Logger_Create("g", 1, out); })},
      {"Logger_CreateWithOptions", creating([](GuardFixture&, QX_LOG_Logger** out) {
         return QX_LOG_Logger_CreateWithOptions("g", 1, "", 0, out);
       })},
      {"Logger_CreateSubLogger", creating([](GuardFixture& f, QX_LOG_Logger** out) {
         return QX_LOG_Logger_CreateSubLogger(f.host, "g", 1, out);
       })},
      {"Logger_CreateSubLoggerWithOptions", creating([](GuardFixture& f, QX_LOG_Logger** out) {
         return QX_LOG_Logger_CreateSubLoggerWithOptions(f.host, "g", 1, "", 0, out);
       })},
      {"Logger_Get", creating([](GuardFixture&, QX_LOG_Logger** out) { return QX_LOG_Logger_Get("host", 4, out); })},
      {"Logger_GetOrCreate",
       creating([](GuardFixture&, QX_LOG_Logger** out) { return QX_LOG_Logger_GetOrCreate("g", 1, out); })},
      {"Logger_GetOrCreateWithOptions", creating([](GuardFixture&, QX_LOG_Logger** out) {
         return QX_LOG_Logger_GetOrCreateWithOptions("g", 1, "", 0, out);
       })},
      {"Logger_GetSubLogger",
       creating([](GuardFixture& f, QX_LOG_Logger** out) { return QX_LOG_Logger_GetSubLogger(f.host, "g", 1, out); })},
      {"Logger_GetOrCreateSubLogger", creating([](GuardFixture& f, QX_LOG_Logger** out) {
         return QX_LOG_Logger_GetOrCreateSubLogger(f.host, "g", 1, out);
       })},
      {"Logger_Free", [](GuardFixture& f) { return QX_LOG_Logger_Free(f.host); }},
      {"Sink_CreateCallbackSink",
       [](GuardFixture&) {
         QX_LOG_Sink* out = sentinelSink;
         const int code = QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, nullptr, &out);
         EXPECT_EQ(out, sentinelSink);
         return code;
       }},
      {"Sink_Free", [](GuardFixture& f) { return QX_LOG_Sink_Free(f.sink); }},
      {"SubscribeToLoggerTreeChanges",
       [](GuardFixture&) {
         uint32_t id = 99;
         // 99 is the sentinel here. The arguments ask for a replay, so an unguarded call would
         // also have loggers to report.
         const int code = QX_LOG_SubscribeToLoggerTreeChanges(nullptr, ignoreTreeChange, nullptr, nullptr, true, &id);
         EXPECT_EQ(id, 99u);
         return code;
       }},
      {"UnsubscribeFromLoggerTreeChanges", [](GuardFixture&) { return QX_LOG_UnsubscribeFromLoggerTreeChanges(1); }},
  };
}

struct GuardProbe {
  GuardFixture fixture;
  int callbacks = 0;
  std::vector<std::string> failures;  // collected inside the callbacks, checked outside
};

// The callback under test. It makes each guarded call in turn and notes those whose code or
// message is not that of the guard.
void runGuardedCalls(void* userData, const char*, size_t) {
  auto* probe = static_cast<GuardProbe*>(userData);
  ++probe->callbacks;
  for (const GuardedCall& guarded : guardedCalls()) {
    // Leave a different message behind first, so that each call must store its own.
    QX_LOG_LogLevel_FromString(nullptr, "info", 4);
    const int code = guarded.call(probe->fixture);
    // Read straight after the call, before any other export can replace the message.
    const std::string message = lastError();
    if (code != QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK || message != guardMessage)
      probe->failures.push_back(std::string(guarded.name) + ": code " + std::to_string(code) + ", \"" + message + "\"");
  }
}

// The three ways into a callback: a logger is created, a logger is removed, or a new subscription
// is told of the loggers that already exist.
enum class CallbackKind { Creation, Removal, Replay };

class GuardInsideCallbacks : public ::testing::TestWithParam<CallbackKind> {};

TEST_P(GuardInsideCallbacks, EveryGuardedExportIsRefusedAndChangesNothing) {
  ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, "log-auto-config-file false", 26), QX_LOG_RESULT_OK);
  // Keeps the list honest: whoever adds or removes a guarded export has to change this number as
  // well.
  ASSERT_EQ(guardedCalls().size(), 18u);
  GuardProbe probe;
  probe.fixture.host = getOrCreate("host");
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, nullptr, &probe.fixture.sink), QX_LOG_RESULT_OK);

  switch (GetParam()) {
    case CallbackKind::Creation:
      // Replay is off, so the existing loggers are not reported and the callback waits for
      // "trigger" to be created.
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, runGuardedCalls, nullptr, nullptr, false, nullptr), 0);
      freeLogger(getOrCreate("trigger"));
      break;
    case CallbackKind::Removal: {
      // Created before the subscription and freed after it, so that the removal is what runs the
      // callback.
      QX_LOG_Logger* trigger = getOrCreate("trigger");
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, nullptr, runGuardedCalls, nullptr, false, nullptr), 0);
      freeLogger(trigger);
      break;
    }
    case CallbackKind::Replay:
      // Replay is on and "host" exists, so the callback runs within this very call, before it
      // returns.
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, runGuardedCalls, nullptr, nullptr, true, nullptr), 0);
      break;
  }
  // Without this check the empty failure list would also pass when no callback ran at all.
  EXPECT_GE(probe.callbacks, 1);
  EXPECT_THAT(probe.failures, IsEmpty());

  // Nothing happened: no logger "/g", the host and the sink still registered,
  // subscription 1 still there, the id counter untouched, initialisation
  // neither counted up nor down and enforcement still off.
  EXPECT_EQ(find("g"), nullptr);
  // Looking the host up gives a further handle, which is freed at once; the original one is freed
  // at the end. Getting the same pointer shows that the Logger_Free inside the callback had no
  // effect.
  QX_LOG_Logger* host = find("host");
  EXPECT_EQ(host, probe.fixture.host);
  freeLogger(host);
  uint32_t next = 0;
  ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(nullptr, nullptr, nullptr, nullptr, false, &next), 0);
  // The test's own subscription took id 1. Had the refused call used up a number, this one would
  // get 3.
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(1), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Sink_Free(probe.fixture.sink), QX_LOG_RESULT_OK);
  freeLogger(probe.fixture.host);
  // One Deinit must match the one initialisation. If the Init inside the callback had counted, the
  // second Deinit would still succeed; if the Deinit there had, this first one would fail.
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
}

INSTANTIATE_TEST_SUITE_P(AllCallbackKinds, GuardInsideCallbacks,
                         ::testing::Values(CallbackKind::Creation, CallbackKind::Removal, CallbackKind::Replay),
                         [](const ::testing::TestParamInfo<CallbackKind>& kind) {
                           switch (kind.param) {
                             case CallbackKind::Creation:
                               return std::string("Creation");
                             case CallbackKind::Removal:
                               return std::string("Removal");
                             case CallbackKind::Replay:
                               return std::string("Replay");
                           }
                           // Reached only for a value outside the enumeration; the function must
                           // return something on that path as well.
                           return std::string();
                         });

// Unguarded exports work inside callbacks: settings of a logger that is not
// an ancestor of the new one, added sinks, logging and metadata.
struct UnguardedProbe {
  // Serves both callbacks as user data: the sink adds to records, the tree callback to failures.
  // It must therefore outlive the sink and any callback that can still run.
  QX_LOG_Logger* other = nullptr;
  QX_LOG_Sink* sink = nullptr;
  std::vector<std::string> records;
  std::vector<std::string> failures;
};

void recordMessage(void* userData, const char*, int, long long, unsigned long long, const char* message, const char*) {
  // Copies the text into a string, so nothing depends on how long the message pointer stays valid.
  static_cast<UnguardedProbe*>(userData)->records.push_back(message);
}

void runUnguardedCalls(void* userData, const char* name, size_t length) {
  auto* probe = static_cast<UnguardedProbe*>(userData);
  // Other loggers are reported too, for instance "/side" in a replay; the calls are to run for the
  // trigger only.
  if (std::string(name, length) != "/side/trigger") return;
  const std::string message = "inside " + std::string(name, length);
  // Starts at a value the calls below do not set, so a GetLogLevel that wrote nothing would be
  // noticed.
  QX_LOG_LogLevel level = -1;
  // The elements of a braced list are evaluated from left to right, and the order matters: the
  // level is set before it is read, and the sink is added before the record is logged and removed
  // after it.
  const std::pair<const char*, int> results[] = {
      {"SetLogLevel", QX_LOG_Logger_SetLogLevel(probe->other, 5, false)},
      {"GetLogLevel", QX_LOG_Logger_GetLogLevel(probe->other, &level)},
      {"SetConsoleOutputEnabled", QX_LOG_Logger_SetConsoleOutputEnabled(probe->other, false, true)},
      {"AddSink", QX_LOG_Logger_AddSink(probe->other, probe->sink)},
      {"Log", QX_LOG_Logger_Log(probe->other, 6, message.data(), message.size())},
      {"SetUserMetadata", QX_LOG_Logger_SetUserMetadata(probe->other, "k", 1, "v", 1)},
      {"SetDisplayName", QX_LOG_Logger_SetDisplayName(probe->other, "Other", 5)},
      {"SetCurrentThreadName", QX_LOG_SetCurrentThreadName("notifier", 8)},
      {"RemoveSink", QX_LOG_Logger_RemoveSink(probe->other, probe->sink)},
  };
  for (const auto& [call, code] : results)
    if (code != QX_LOG_RESULT_OK) probe->failures.push_back(std::string(call) + ": code " + std::to_string(code));
  if (level != 5) probe->failures.push_back("GetLogLevel gave " + std::to_string(level));
}

TEST_P(GuardInsideCallbacks, UnguardedExportsWork) {
  ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, "log-auto-config-file false", 26), QX_LOG_RESULT_OK);
  UnguardedProbe probe;
  probe.other = getOrCreate("other");
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(recordMessage, &probe, nullptr, &probe.sink), QX_LOG_RESULT_OK);
  // Made before any subscription and held to the end, so that "/side/trigger" is the only logger
  // the switch below creates or removes.
  QX_LOG_Logger* side = getOrCreate("side");

  switch (GetParam()) {
    case CallbackKind::Creation:
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, runUnguardedCalls, nullptr, nullptr, false, nullptr), 0);
      freeLogger(getOrCreate("side/trigger"));
      break;
    case CallbackKind::Removal: {
      QX_LOG_Logger* trigger = getOrCreate("side/trigger");
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, nullptr, runUnguardedCalls, nullptr, false, nullptr), 0);
      freeLogger(trigger);
      break;
    }
    case CallbackKind::Replay: {
      QX_LOG_Logger* trigger = getOrCreate("side/trigger");
      // The trigger already exists, so the calls run during the subscription; freeing it
      // afterwards calls nothing, as no removal callback was given.
      ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&probe, runUnguardedCalls, nullptr, nullptr, true, nullptr), 0);
      freeLogger(trigger);
      break;
    }
  }
  EXPECT_THAT(probe.failures, IsEmpty());
  // The record logged inside the callback must have reached the sink that was added there.
  EXPECT_THAT(probe.records, ::testing::Contains("inside /side/trigger"));
  QX_LOG_LogLevel level = -1;
  ASSERT_EQ(QX_LOG_Logger_GetLogLevel(probe.other, &level), QX_LOG_RESULT_OK);
  // The level set inside the callback still holds after it has returned.
  EXPECT_EQ(level, 5);
  freeLogger(side);
  freeLogger(probe.other);
  // Freed while the probe is still in scope, since the sink holds a pointer to it.
  EXPECT_EQ(QX_LOG_Sink_Free(probe.sink), QX_LOG_RESULT_OK);
}

// ------------------------------------------------------------- process exit

void exitWithFailure(void*, const char*, size_t) { std::_Exit(3); }
// Writes to stderr so that a release of the sink's user data becomes visible to the check on the
// child's output.
void reportFreed(void*) { std::fputs("user data freed\n", stderr); }

// Loggers, sinks and subscriptions still registered when the process ends
// stay as they are, for whatever still runs at exit: no callback of a
// subscription runs (the root included), no user data is released, and in
// the sanitizer builds LeakSanitizer finds them all still reachable.
TEST(SubscriptionsAtExit, TheProcessEndsCleanlyWithEverythingStillRegistered) {
  // The statement runs in a child process. A tree callback at exit would end it with status 3
  // instead of 0, and released user data would print a line, which the pattern "^$" for an empty
  // stderr refuses.
  EXPECT_EXIT(
      {
        QX_LOG_InitWithVersionCheck(2, 8, 1, "log-auto-config-file false", 26);
        QX_LOG_Logger* deep = getOrCreate("a/b/c");
        getOrCreate("a");
        QX_LOG_Logger* sub = nullptr;
        QX_LOG_Logger_CreateSubLogger(deep, "d", 1, &sub);
        QX_LOG_Sink* sink = nullptr;
        QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, reportFreed, &sink);
        QX_LOG_Logger_AddSink(sub, sink);
        QX_LOG_SubscribeToLoggerTreeChanges(nullptr, exitWithFailure, exitWithFailure, nullptr, false, nullptr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
