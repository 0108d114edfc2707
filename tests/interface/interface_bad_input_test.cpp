// Every export against null pointers, zero lengths, embedded NUL bytes and
// texts of several megabytes: each answers with its code or succeeds, and
// none crashes, hangs or leaks (run in the ASan/UBSan build as well).
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// One row of a table that runAll works through: a label for the failure trace, the call, and the
// result codes that pass. The call is kept as a function and not as a result, so nothing runs
// while the table is built. A lambda that captures by reference therefore sees what earlier rows
// wrote, such as a handle that one row creates and a later row frees.
struct BadCall {
  const char* what;
  std::function<int()> call;
  // A set, because some rows leave the answer open: "ConfigureFromFile null" may succeed or fail
  // with 5 or 1. The bare numbers in the tables are result codes compared by value.
  std::set<int> codes;  // accepted results
};

// Plain int, so that both fit into BadCall::codes and compare directly with what a call returns.
constexpr int ok = QX_LOG_RESULT_OK;
constexpr int invalid = QX_LOG_RESULT_INVALID_ARGUMENT;

// Starts the library, makes one logger and builds the oversized texts before each test. GoogleTest
// creates a new fixture object per test, so the output slots start out null again, while the
// library itself lives on in the process. That is why the logger comes from getOrCreate, which
// also works when an earlier test has already made it.
class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no table runs against a library
    // that did not start.
    ASSERT_EQ(init(), ok);
    logger = getOrCreate("bad/input");
    // 4u << 20 is 4,194,304 bytes. The text has no separator, newline or NUL, so it can serve as a
    // logger name, file name, level name or message, and size is the one unusual thing about it.
    huge.assign(4u << 20, 'x');
    // The separator gives the name a parent part and an oversized last part; 5 + 3,145,728 bytes
    // in all. The creators are expected to refuse it with code 3.
    hugeName = "huge/" + std::string(3u << 20, 'n');
    // "long/" has 5 characters, so the text is 5 + (max - 6) = max - 1 long, and the leading
    // separator of the full name brings it to exactly the maximum. Changing the prefix means
    // changing the 6 as well.
    longestName = "long/" + std::string(QX_LOG_MAX_NAME_LENGTH - 6, 'n');  // "/long/n..." at the limit
    // Two valid options with a line of 3 MiB of blanks between them. The rows that pass this text
    // expect success, so a long blank line has to be skipped without an error.
    hugeOptions = "log-level /big debug\n" + std::string(3u << 20, ' ') + "\nlog-console /big off";
  }

  // Runs the rows strictly in table order, which the tables rely on, since a row may use a handle
  // or id stored by the one before. A wrong code is reported without stopping, so the remaining
  // rows still run; a row that follows a failed creation can then fail as a consequence.
  void runAll(const std::vector<BadCall>& calls) {
    for (const BadCall& c : calls) {
      SCOPED_TRACE(c.what);
      // Called once and kept, because many rows change library state and a second call could
      // answer differently, as freeing a sink twice does.
      const int code = c.call();
      // The message is built just when the check fails, directly after the call, so lastError()
      // still belongs to this row.
      EXPECT_TRUE(c.codes.count(code)) << "code " << code << ": " << lastError();
    }
  }

  QX_LOG_Logger* logger = nullptr;
  TempDir dir;
  std::string huge, hugeName, longestName, hugeOptions;
  // Five bytes: a, b, NUL, c, d. The explicit length is needed, since building the string from the
  // literal alone would stop at the NUL and leave "ab".
  const std::string withNul = std::string("ab\0cd", 5);
  // Shared output slot for the rows that create or look up loggers. A later success overwrites the
  // earlier handle, so a row that frees it has to follow directly after the creation it means.
  QX_LOG_Logger* out = nullptr;
  const char* text = nullptr;
  // Its address also serves as a pointer that is neither null nor a logger, in the "Free foreign"
  // row.
  size_t length = 0;
};

// Deinit stands last so that the rows before it meet a library that is still initialised. The next
// test starts it again through SetUp.
TEST_F(BadInput, LibraryAndLevelExports) {
  QX_LOG_LogLevel level = 0;
  uint32_t a = 0, b = 0, c = 0;
  // 36 bytes: 18 for the first option, 1 for the NUL and 17 for the second. A parser that read on
  // past the NUL would meet the unknown level "loud" and fail, so success shows that the NUL ends
  // the text.
  const std::string nulOptions = std::string("log-level /n debug\0log-level /n loud", 36);
  // Null is judged by the kind of text. Null options pass whatever length comes with them, even 1u
  // << 30, but a null file or level name with a nonzero length is an invalid argument. NUL differs
  // too: it ends an options text, whereas "info\0" with length 5 is compared in full and is no
  // known level.
  runAll({
      {"Init null options", [] { return QX_LOG_InitWithVersionCheck(2, 0, 0, nullptr, 7); }, {ok}},
      {"Init huge options", [&] { return init(hugeOptions); }, {ok}},
      {"Init NUL ends the text", [&] { return init(nulOptions); }, {ok}},
      {"Configure null", [] { return QX_LOG_Configure(nullptr, 1u << 30); }, {ok}},
      {"Configure huge", [&] { return configure(hugeOptions); }, {ok}},
      {"Configure huge garbage line", [&] { return configure("log-level " + huge); }, {5}},
      {"ConfigureFromFile null", [] { return QX_LOG_ConfigureFromFile(nullptr, 0, true); }, {ok, 5, 1}},
      {"ConfigureFromFile null with length", [] { return QX_LOG_ConfigureFromFile(nullptr, 5, true); }, {invalid}},
      {"ConfigureFromFile NUL in name", [&] { return QX_LOG_ConfigureFromFile(withNul.data(), 5, false); }, {5, 1}},
      {"ConfigureFromFile huge name",
       [&] { return QX_LOG_ConfigureFromFile(huge.data(), huge.size(), true); },
       {ok, 5, 1}},
      {"Version nulls", [] { return QX_LOG_Version(nullptr, nullptr, nullptr); }, {invalid}},
      {"Version partial", [&] { return QX_LOG_Version(&a, &b, nullptr); }, {invalid}},
      {"Version", [&] { return QX_LOG_Version(&a, &b, &c); }, {ok}},
      {"FromString null", [] { return QX_LOG_LogLevel_FromString(nullptr, nullptr, 0); }, {invalid}},
      {"FromString null name", [&] { return QX_LOG_LogLevel_FromString(&level, nullptr, 4); }, {invalid}},
      {"FromString empty", [&] { return QX_LOG_LogLevel_FromString(&level, nullptr, 0); }, {9}},
      {"FromString NUL", [&] { return QX_LOG_LogLevel_FromString(&level, "info\0", 5); }, {9}},
      {"FromString huge", [&] { return QX_LOG_LogLevel_FromString(&level, huge.data(), huge.size()); }, {9}},
      {"ToString nulls", [] { return QX_LOG_LogLevel_ToString(0, nullptr, nullptr); }, {invalid}},
      {"Deinit", [] { return QX_LOG_Deinit(); }, {ok, 7}},
  });
  // Stands outside the table because there is no code to compare: the check is that the call
  // returns with both outputs null.
  QX_LOG_GetLastErrorMessage(nullptr, nullptr);
}

TEST_F(BadInput, TreeExports) {
  // A null name with length 0 counts as an empty name and gets code 2, while null with length 9 is
  // an invalid argument. Names are taken by length, so one with a NUL inside can be created. The
  // two rows for "w" belong in this order: the first creates the logger with options, and the
  // GetOrCreate row then meets an existing one.
  runAll({
      {"Create null name", [&] { return QX_LOG_Logger_Create(nullptr, 0, &out); }, {2}},
      {"Create null name with length", [&] { return QX_LOG_Logger_Create(nullptr, 9, &out); }, {invalid}},
      {"Create null out", [] { return QX_LOG_Logger_Create("n", 1, nullptr); }, {invalid}},
      {"Create NUL name", [&] { return QX_LOG_Logger_Create(withNul.data(), withNul.size(), &out); }, {ok}},
      {"Create huge name", [&] { return QX_LOG_Logger_Create(hugeName.data(), hugeName.size(), &out); }, {3}},
      {"Create longest name", [&] { return QX_LOG_Logger_Create(longestName.data(), longestName.size(), &out); }, {ok}},
      {"Get huge", [&] { return QX_LOG_Logger_Get(huge.data(), huge.size(), &out); }, {3}},
      {"Get null out", [] { return QX_LOG_Logger_Get("n", 1, nullptr); }, {invalid}},
      {"GetOrCreate slashes", [&] { return QX_LOG_Logger_GetOrCreate("////", 4, &out); }, {3}},
      {"GetOrCreate null out", [] { return QX_LOG_Logger_GetOrCreate("n", 1, nullptr); }, {invalid}},
      {"CreateWithOptions null all",
       [] { return QX_LOG_Logger_CreateWithOptions(nullptr, 0, nullptr, 0, nullptr); },
       {invalid}},
      {"CreateWithOptions huge",
       [&] { return QX_LOG_Logger_CreateWithOptions("w", 1, hugeOptions.data(), hugeOptions.size(), &out); },
       {ok}},
      {"GetOrCreateWithOptions NUL options",
       [&] { return QX_LOG_Logger_GetOrCreateWithOptions("w", 1, withNul.data(), withNul.size(), &out); },
       {ok}},
      {"GetOrCreateWithOptions null out",
       [] { return QX_LOG_Logger_GetOrCreateWithOptions("w", 1, nullptr, 0, nullptr); },
       {invalid}},
      {"CreateSubLogger null parent", [&] { return QX_LOG_Logger_CreateSubLogger(nullptr, "c", 1, &out); }, {invalid}},
      {"CreateSubLogger huge",
       [&] { return QX_LOG_Logger_CreateSubLogger(logger, huge.data(), huge.size(), &out); },
       {3}},
      {"CreateSubLoggerWithOptions null parent",
       [&] { return QX_LOG_Logger_CreateSubLoggerWithOptions(nullptr, "c", 1, nullptr, 0, &out); },
       {invalid}},
      {"CreateSubLoggerWithOptions null out",
       [&] { return QX_LOG_Logger_CreateSubLoggerWithOptions(logger, "d", 1, nullptr, 0, nullptr); },
       {invalid}},
      {"CreateSubLoggerWithOptions NUL",
       [&] { return QX_LOG_Logger_CreateSubLoggerWithOptions(logger, withNul.data(), 5, withNul.data(), 5, &out); },
       {ok}},
      {"GetSubLogger null text", [&] { return QX_LOG_Logger_GetSubLogger(logger, nullptr, 3, &out); }, {invalid}},
      {"GetSubLogger null parent", [&] { return QX_LOG_Logger_GetSubLogger(nullptr, nullptr, 0, &out); }, {invalid}},
      {"GetOrCreateSubLogger null out",
       [&] { return QX_LOG_Logger_GetOrCreateSubLogger(logger, "e", 1, nullptr); },
       {invalid}},
      {"Free null", [] { return QX_LOG_Logger_Free(nullptr); }, {invalid}},
      {"Free foreign", [&] { return QX_LOG_Logger_Free(reinterpret_cast<QX_LOG_Logger*>(&length)); }, {invalid}},
      {"GetName nulls", [] { return QX_LOG_Logger_GetName(nullptr, nullptr, nullptr); }, {invalid}},
      {"GetName null length", [&] { return QX_LOG_Logger_GetName(logger, &text, nullptr); }, {invalid}},
      {"GetFullyQualifiedName nulls",
       [&] { return QX_LOG_Logger_GetFullyQualifiedName(logger, nullptr, nullptr); },
       {invalid}},
  });
}

TEST_F(BadInput, SettingAndLoggingExports) {
  bool pass = false;
  // Missing parent folders plus one folder name of 300 characters, more than the 255 that common
  // file systems allow. Whether the file can be opened depends on the platform, so its row accepts
  // success and code 1.
  const std::string missingDir = dir.file("no/such/") + std::string(300, 'd') + "/x.log";
  // Range checks differ by export: an odd level such as -5 can be set and INT32_MIN can be asked
  // about in ShouldLog, but logging with INT32_MIN is refused with 9. Console modes 3 and -1 and
  // colour 3 are refused as invalid arguments. An empty file name, null with length 0, is
  // accepted.
  runAll({
      {"SetLogLevel null", [] { return QX_LOG_Logger_SetLogLevel(nullptr, 0, true); }, {invalid}},
      {"SetLogLevel odd value", [&] { return QX_LOG_Logger_SetLogLevel(logger, -5, true); }, {ok}},
      {"ClearLogLevel null", [] { return QX_LOG_Logger_ClearLogLevel(nullptr, true); }, {invalid}},
      {"GetLogLevel nulls", [] { return QX_LOG_Logger_GetLogLevel(nullptr, nullptr); }, {invalid}},
      {"SetConsoleOutputEnabled null",
       [] { return QX_LOG_Logger_SetConsoleOutputEnabled(nullptr, true, true); },
       {invalid}},
      {"ClearConsoleOutputEnabled null",
       [] { return QX_LOG_Logger_ClearConsoleOutputEnabled(nullptr, true); },
       {invalid}},
      {"SetConsoleOutputMode null", [] { return QX_LOG_Logger_SetConsoleOutputMode(nullptr, 2, true); }, {invalid}},
      {"SetConsoleOutputMode unknown", [&] { return QX_LOG_Logger_SetConsoleOutputMode(logger, 3, true); }, {invalid}},
      {"SetConsoleOutputMode negative",
       [&] { return QX_LOG_Logger_SetConsoleOutputMode(logger, -1, true); },
       {invalid}},
      {"SetConsoleColor null", [] { return QX_LOG_Logger_SetConsoleColor(nullptr, 0, true); }, {invalid}},
      {"SetConsoleColor unknown", [&] { return QX_LOG_Logger_SetConsoleColor(logger, 3, true); }, {invalid}},
      {"ClearConsoleColor null", [] { return QX_LOG_Logger_ClearConsoleColor(nullptr, true); }, {invalid}},
      {"SetOutputFilename null", [] { return QX_LOG_Logger_SetOutputFilename(nullptr, "f", 1, false); }, {invalid}},
      {"SetOutputFilename null text",
       [&] { return QX_LOG_Logger_SetOutputFilename(logger, nullptr, 1, false); },
       {invalid}},
      {"SetOutputFilename empty", [&] { return QX_LOG_Logger_SetOutputFilename(logger, nullptr, 0, false); }, {ok}},
      {"SetOutputFilename huge",
       [&] { return QX_LOG_Logger_SetOutputFilename(logger, huge.data(), huge.size(), false); },
       {1}},
      {"SetOutputFilename deep missing dirs",
       [&] { return QX_LOG_Logger_SetOutputFilename(logger, missingDir.data(), missingDir.size(), false); },
       {ok, 1}},
      {"SetRotatingOutputFilename zero size",
       [&] {
         // The path is held in a local so that data() and size() refer to the same string and stay
         // valid during the call. The zero size is refused with code 1, not as an invalid
         // argument.
         const std::string f = dir.file("r.log");
         return QX_LOG_Logger_SetRotatingOutputFilename(logger, f.data(), f.size(), 0, 0, true, false);
       },
       {1}},
      {"SetRotatingOutputFilename null",
       [] { return QX_LOG_Logger_SetRotatingOutputFilename(nullptr, nullptr, 0, 1, 1, false, false); },
       {invalid}},
      {"ClearOutputFilename null", [] { return QX_LOG_Logger_ClearOutputFilename(nullptr, false); }, {invalid}},
      {"SetImportantOutputFilename null text",
       [&] { return QX_LOG_Logger_SetImportantOutputFilename(logger, nullptr, 2, false); },
       {invalid}},
      {"SetImportantRotatingOutputFilename huge count",
       [&] {
         // UINT64_MAX is far above the 200000 files that a rotating output accepts, so the count
         // has to be refused before any arithmetic on it could overflow.
         const std::string f = dir.file("i.log");
         return QX_LOG_Logger_SetImportantRotatingOutputFilename(logger, f.data(), f.size(), 1, UINT64_MAX, false,
                                                                 false);
       },
       {1}},
      {"SetImportantRotatingOutputFilename null",
       [] { return QX_LOG_Logger_SetImportantRotatingOutputFilename(nullptr, "f", 1, 1, 1, false, false); },
       {invalid}},
      {"ClearImportantOutputFilename null",
       [] { return QX_LOG_Logger_ClearImportantOutputFilename(nullptr, true); },
       {invalid}},
      {"Log huge", [&] { return QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_ERROR, huge.data(), huge.size()); }, {ok}},
      {"Log NUL", [&] { return QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_ERROR, withNul.data(), 5); }, {ok}},
      {"Log format braces", [&] { return logText(logger, QX_LOG_LEVEL_ERROR, "{} {:d} {0} %s %n"); }, {ok}},
      {"Log bad level", [&] { return QX_LOG_Logger_Log(logger, INT32_MIN, nullptr, 0); }, {9}},
      {"Log null with length", [&] { return QX_LOG_Logger_Log(logger, 0, nullptr, 10); }, {invalid}},
      {"ShouldLog null", [&] { return QX_LOG_Logger_ShouldLog(nullptr, 0, &pass); }, {invalid}},
      {"ShouldLog odd level", [&] { return QX_LOG_Logger_ShouldLog(logger, INT32_MIN, &pass); }, {ok}},
      {"AddSink nulls", [] { return QX_LOG_Logger_AddSink(nullptr, nullptr); }, {invalid}},
      {"AddSink null sink", [&] { return QX_LOG_Logger_AddSink(logger, nullptr); }, {invalid}},
      {"RemoveSink null sink", [&] { return QX_LOG_Logger_RemoveSink(logger, nullptr); }, {invalid}},
  });
}

void ignoreRecord(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}

// Global because the release function receives nothing but the user data pointer, which is null in
// these rows.
int freedUserData = 0;
// Five rows of the sink test pass this function, but two of them register something to release:
// the created sink and the message callback. The final count of exactly 2 thus also shows that the
// two refused creations and the null callback released nothing.
void countFree(void*) { ++freedUserData; }

// The rows follow one sink through its life: created, added twice, used, removed twice, freed
// twice. Adding or removing again is harmless and returns ok, but the second free must recognise
// the stale handle and answer with an invalid argument.
TEST_F(BadInput, SinkCallbackMetadataAndOptionListExports) {
  // Captured by reference in the rows below. Captured by value it would still be null in the rows
  // that add, remove and free the sink.
  QX_LOG_Sink* sink = nullptr;
  size_t count = 0;
  const char* const* names = nullptr;
  const size_t* lengths = nullptr;
  runAll({
      {"CreateCallbackSink null callback",
       [&] { return QX_LOG_Sink_CreateCallbackSink(nullptr, nullptr, countFree, &sink); },
       {invalid}},
      {"CreateCallbackSink null out",
       [&] { return QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, countFree, nullptr); },
       {invalid}},
      {"CreateCallbackSink",
       [&] { return QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, countFree, &sink); },
       {ok}},
      {"AddSink", [&] { return QX_LOG_Logger_AddSink(logger, sink); }, {ok}},
      {"AddSink twice", [&] { return QX_LOG_Logger_AddSink(logger, sink); }, {ok}},
      {"Log huge to the sink",
       [&] { return QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_ERROR, huge.data(), huge.size()); },
       {ok}},
      {"RemoveSink", [&] { return QX_LOG_Logger_RemoveSink(logger, sink); }, {ok}},
      {"RemoveSink again", [&] { return QX_LOG_Logger_RemoveSink(logger, sink); }, {ok}},
      {"Sink_Free", [&] { return QX_LOG_Sink_Free(sink); }, {ok}},
      {"Sink_Free again", [&] { return QX_LOG_Sink_Free(sink); }, {invalid}},
      {"Sink_Free null", [] { return QX_LOG_Sink_Free(nullptr); }, {invalid}},
      {"SetMessageCallback null logger",
       [] { return QX_LOG_Logger_SetMessageCallback(nullptr, ignoreRecord, nullptr, nullptr, false); },
       {invalid}},
      {"SetMessageCallback null callback",
       [&] { return QX_LOG_Logger_SetMessageCallback(logger, nullptr, nullptr, countFree, true); },
       {ok}},
      {"SetMessageCallback",
       [&] { return QX_LOG_Logger_SetMessageCallback(logger, ignoreRecord, nullptr, countFree, false); },
       {ok}},
      {"ClearMessageCallback null", [] { return QX_LOG_Logger_ClearMessageCallback(nullptr, false); }, {invalid}},
      {"ClearMessageCallback", [&] { return QX_LOG_Logger_ClearMessageCallback(logger, true); }, {ok}},
      {"SetDisplayName null logger", [] { return QX_LOG_Logger_SetDisplayName(nullptr, "d", 1); }, {invalid}},
      {"SetDisplayName null text", [&] { return QX_LOG_Logger_SetDisplayName(logger, nullptr, 3); }, {invalid}},
      {"SetDisplayName huge", [&] { return QX_LOG_Logger_SetDisplayName(logger, huge.data(), huge.size()); }, {ok}},
      {"SetUserMetadata NUL",
       [&] { return QX_LOG_Logger_SetUserMetadata(logger, withNul.data(), 5, withNul.data(), 5); },
       {ok}},
      {"SetUserMetadata null value",
       [&] { return QX_LOG_Logger_SetUserMetadata(logger, "k", 1, nullptr, 1); },
       {invalid}},
      {"SetThreadName null text", [] { return QX_LOG_SetThreadName(1, nullptr, 1); }, {invalid}},
      {"SetThreadName empty", [] { return QX_LOG_SetThreadName(UINT64_MAX, nullptr, 0); }, {ok}},
      {"SetCurrentThreadName huge", [&] { return QX_LOG_SetCurrentThreadName(huge.data(), huge.size()); }, {ok}},
      {"ClearThreadName unknown", [] { return QX_LOG_ClearThreadName(12345); }, {ok}},
      {"ClearCurrentThreadName", [] { return QX_LOG_ClearCurrentThreadName(); }, {ok}},
      {"GetValidOptions nulls", [] { return QX_LOG_GetValidOptions(nullptr, nullptr, nullptr); }, {ok, invalid}},
      {"GetValidOptions", [&] { return QX_LOG_GetValidOptions(&count, &names, &lengths); }, {ok}},
  });
  // Filled by the last row of the table. The number is exact, so it has to change together with
  // the list of valid options.
  EXPECT_EQ(count, 13u);
  // The sink was freed and the callback cleared: each user data was released.
  EXPECT_EQ(freedUserData, 2);
}

// Serves as both callbacks of the subscription, so that the rows after it create and free loggers
// while real functions are registered.
void ignoreTreeChange(void*, const char*, size_t) {}

// A NUL inside a file name would open the file named by the bytes before it.
TEST_F(BadInput, AnOutputFileNameWithANulInsideIsRefused) {
  // The length of 5 covers the NUL and ".log". Without it the literal would end at once, nothing
  // would be appended, and the name would be an ordinary one.
  const std::string name = dir.file("short") + std::string("\0.log", 5);
  // The plain and rotating setters for both kinds of file, so that a check missing in just one of
  // them shows.
  const std::function<int()> setters[] = {
      [&] { return QX_LOG_Logger_SetOutputFilename(logger, name.data(), name.size(), false); },
      [&] { return QX_LOG_Logger_SetRotatingOutputFilename(logger, name.data(), name.size(), 1024, 2, false, false); },
      [&] { return QX_LOG_Logger_SetImportantOutputFilename(logger, name.data(), name.size(), false); },
      [&] {
        // 1024 bytes and 2 files are acceptable rotation values, which leaves the file name as the
        // reason for the refusal.
        return QX_LOG_Logger_SetImportantRotatingOutputFilename(logger, name.data(), name.size(), 1024, 2, false, true);
      },
  };
  for (const auto& set : setters) {
    EXPECT_EQ(set(), invalid);
    // The exact text shows that the NUL check refused the name, and not another check that answers
    // with the same code.
    EXPECT_EQ(lastError(), "Invalid argument: filename contains a NUL byte");
  }
  // Checked after all four setters: a name cut at the NUL would have left a file called "short" in
  // the temporary directory.
  EXPECT_FALSE(std::filesystem::exists(dir.file("short")));
}

TEST_F(BadInput, SubscriptionExports) {
  uint32_t id = 0;
  // The row that frees relies on the longest name being made directly before it, because it frees
  // whatever out holds. GetOrCreate is used so that the name may already exist from another test.
  // An id is good for one unsubscribe; the second try with it, as well as 0 and UINT32_MAX, is an
  // invalid argument.
  runAll({
      {"Subscribe all null",
       [] { return QX_LOG_SubscribeToLoggerTreeChanges(nullptr, nullptr, nullptr, nullptr, true, nullptr); },
       {ok}},
      {"Subscribe",
       [&] {
         return QX_LOG_SubscribeToLoggerTreeChanges(nullptr, ignoreTreeChange, ignoreTreeChange, nullptr, true, &id);
       },
       {ok}},
      {"Create huge name while subscribed",
       [&] { return QX_LOG_Logger_GetOrCreate(hugeName.data(), hugeName.size(), &out); },
       {3}},
      {"Create longest name while subscribed",
       [&] { return QX_LOG_Logger_GetOrCreate(longestName.data(), longestName.size(), &out); },
       {ok}},
      {"Free while subscribed", [&] { return QX_LOG_Logger_Free(out); }, {ok}},
      {"Unsubscribe", [&] { return QX_LOG_UnsubscribeFromLoggerTreeChanges(id); }, {ok}},
      {"Unsubscribe again", [&] { return QX_LOG_UnsubscribeFromLoggerTreeChanges(id); }, {invalid}},
      {"Unsubscribe zero", [] { return QX_LOG_UnsubscribeFromLoggerTreeChanges(0); }, {invalid}},
      {"Unsubscribe max", [] { return QX_LOG_UnsubscribeFromLoggerTreeChanges(UINT32_MAX); }, {invalid}},
  });
}

}  // namespace
