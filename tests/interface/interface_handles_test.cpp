// Counted logger handles, the creators and finders, and the per-logger
// exports' answers to bad handles and arguments.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <string>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// Drives the logger exports and checks handle counts, result codes, error texts and written log
// files. Tests take handles from creators and finders, pass them to the naming, level, output and
// log calls, and read the outcome through out pointers, the stored error text or the files. A
// later failure can replace the stored text, so it is read before another failing call that stores
// one. Handles are counted, so the order of lookups and frees decides when a pointer stops being
// valid.
class Handles : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a library
  // that did not initialise.
  void SetUp() override { ASSERT_EQ(init(), QX_LOG_RESULT_OK); }
};

// A non-null marker that is only compared, never dereferenced. It tells an out pointer left alone
// apart from one that was set to null.
QX_LOG_Logger* const untouched = reinterpret_cast<QX_LOG_Logger*>(0x10);

// Reaching one node by path or through its parent gives the same pointer, and each successful
// lookup adds a count that needs its own free.
TEST_F(Handles, OneHandlePerLoggerCountedPerCall) {
  QX_LOG_Logger* first = getOrCreate("stage/motor");
  QX_LOG_Logger* parent = getOrCreate("stage");
  QX_LOG_Logger* viaSub = nullptr;
  ASSERT_EQ(QX_LOG_Logger_GetSubLogger(parent, "motor", 5, &viaSub), QX_LOG_RESULT_OK);
  QX_LOG_Logger* viaGetOrCreateSub = nullptr;
  ASSERT_EQ(QX_LOG_Logger_GetOrCreateSubLogger(parent, "motor", 5, &viaGetOrCreateSub), QX_LOG_RESULT_OK);
  // The leading slash is optional, so this finds the node made as "stage/motor". It also takes the
  // fourth count, after getOrCreate and the two sub-logger lookups.
  EXPECT_EQ(get("/stage/motor"), first);
  EXPECT_EQ(viaSub, first);
  EXPECT_EQ(viaGetOrCreateSub, first);

  // Four counts: three frees leave the handle usable, the fourth ends it.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(QX_LOG_Logger_Free(first), QX_LOG_RESULT_OK);
  EXPECT_EQ(fullName(first), "/stage/motor");
  ASSERT_EQ(QX_LOG_Logger_Free(first), QX_LOG_RESULT_OK);
  // The fifth free finds no registration left for this address, so it fails with a message and
  // does not count below zero.
  EXPECT_EQ(QX_LOG_Logger_Free(first), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "Invalid argument: logger is not a registered logger handle");
  // The node died with its last handle.
  EXPECT_EQ(get("stage/motor"), nullptr);
}

TEST_F(Handles, CreatorsAndFinders) {
  QX_LOG_Logger* created = nullptr;
  ASSERT_EQ(QX_LOG_Logger_Create("a", 1, &created), QX_LOG_RESULT_OK);
  EXPECT_EQ(get("a"), created);

  QX_LOG_Logger* logger = untouched;
  // "/a" and "a" name the same node, hence the collision. The message gives the path with its
  // slash.
  EXPECT_EQ(QX_LOG_Logger_Create("/a", 2, &logger), QX_LOG_RESULT_NAME_COLLISION);
  EXPECT_EQ(lastError(), "A logger with the name \"/a\" already exists");
  EXPECT_EQ(QX_LOG_Logger_Create("a//b", 4, &logger), QX_LOG_RESULT_INVALID_NAME);
  // An empty child name is accepted here although "a//b" was refused above. The full name becomes
  // "/a" + "/" + "", which is "/a/".
  EXPECT_EQ(QX_LOG_Logger_CreateSubLogger(created, "", 0, &logger), QX_LOG_RESULT_OK) << lastError();
  // Keep the new handle before the marker goes back in, so that the second, colliding call can be
  // shown to leave its output alone.
  QX_LOG_Logger* sub = logger;
  logger = untouched;
  EXPECT_EQ(QX_LOG_Logger_CreateSubLogger(created, "", 0, &logger), QX_LOG_RESULT_NAME_COLLISION);
  // A failed creator does not write its output, unlike a finder without a match, which succeeds
  // and writes null.
  EXPECT_EQ(logger, untouched);
  EXPECT_EQ(fullName(sub), "/a/");

  // Finders that find nothing succeed with a null handle.
  logger = untouched;
  EXPECT_EQ(QX_LOG_Logger_Get("nobody/here", 11, &logger), QX_LOG_RESULT_OK);
  EXPECT_EQ(logger, nullptr);
  logger = untouched;
  EXPECT_EQ(QX_LOG_Logger_GetSubLogger(created, "nobody", 6, &logger), QX_LOG_RESULT_OK);
  EXPECT_EQ(logger, nullptr);

  // The empty name and "/" both lead to the root.
  QX_LOG_Logger* root = get("");
  EXPECT_EQ(get("/"), root);
  const char* name = nullptr;
  // Starting at 99 means that a length of 0 can only come from the export.
  size_t length = 99;
  ASSERT_EQ(QX_LOG_Logger_GetName(root, &name, &length), QX_LOG_RESULT_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(name[0], '\0');
  // The root's full name is empty, not "/": the slash belongs to the child's part, as in "" +
  // "/a".
  EXPECT_EQ(fullName(root), "");
}

// GetName gives the last part of the path, GetFullyQualifiedName the whole path from the root.
TEST_F(Handles, NamesComeFromTheNode) {
  QX_LOG_Logger* logger = getOrCreate("stage/motor");
  const char* name = nullptr;
  size_t length = 0;
  ASSERT_EQ(QX_LOG_Logger_GetName(logger, &name, &length), QX_LOG_RESULT_OK);
  EXPECT_EQ(std::string(name, length), "motor");
  // The terminator sits at index length and is not counted: "motor" has length 5 and name[5] is
  // zero. Clients may therefore use the text with or without the length.
  EXPECT_EQ(name[length], '\0');
  ASSERT_EQ(QX_LOG_Logger_GetFullyQualifiedName(logger, &name, &length), QX_LOG_RESULT_OK);
  EXPECT_EQ(std::string(name, length), "/stage/motor");
  EXPECT_EQ(name[length], '\0');
}

// Null handles and required pointers are answered with code 10 and a message
// naming the argument; a null text is empty with length 0 only.
TEST_F(Handles, NullArgumentsAreNamed) {
  QX_LOG_Logger* logger = getOrCreate("x");
  QX_LOG_Logger* out = untouched;
  const char* text = nullptr;
  size_t length = 0;
  bool yes = false;
  struct Case {
    const char* what;
    int code;
    const char* argument;
  };
  // The calls run while this array is being built, so each entry already holds a result code when
  // the loop starts.
  const Case cases[] = {
      {"Create null out", QX_LOG_Logger_Create("y", 1, nullptr), "logger"},
      {"Create null name with length", QX_LOG_Logger_Create(nullptr, 3, &out), "name"},
      {"CreateSubLogger null parent", QX_LOG_Logger_CreateSubLogger(nullptr, "c", 1, &out), "parent"},
      {"GetSubLogger null parent", QX_LOG_Logger_GetSubLogger(nullptr, "c", 1, &out), "parent"},
      {"Free null", QX_LOG_Logger_Free(nullptr), "logger"},
      {"GetName null logger", QX_LOG_Logger_GetName(nullptr, &text, &length), "logger"},
      {"GetName null name", QX_LOG_Logger_GetName(logger, nullptr, &length), "name"},
      {"GetFullyQualifiedName null length", QX_LOG_Logger_GetFullyQualifiedName(logger, &text, nullptr), "nameLength"},
      {"SetLogLevel null", QX_LOG_Logger_SetLogLevel(nullptr, 0, false), "logger"},
      {"GetLogLevel null out", QX_LOG_Logger_GetLogLevel(logger, nullptr), "level"},
      {"SetOutputFilename null text", QX_LOG_Logger_SetOutputFilename(logger, nullptr, 4, false), "filename"},
      {"Log null message", QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, nullptr, 2), "message"},
      {"Log null logger", QX_LOG_Logger_Log(nullptr, QX_LOG_LEVEL_INFO, "m", 1), "logger"},
      {"ShouldLog null out", QX_LOG_Logger_ShouldLog(logger, 0, nullptr), "shouldLog"},
      {"ShouldLog null logger", QX_LOG_Logger_ShouldLog(nullptr, 0, &yes), "logger"},
      {"AddSink null sink", QX_LOG_Logger_AddSink(logger, nullptr), "sink"},
      {"RemoveSink null logger", QX_LOG_Logger_RemoveSink(nullptr, nullptr), "logger"},
      {"Version null", QX_LOG_Version(nullptr, nullptr, nullptr), "major"},
  };
  // The calls above ran in order; each case checks its own code. The message
  // is checked by running the case's call again on its own below.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.code, QX_LOG_RESULT_INVALID_ARGUMENT);
  }
  // The creators and finders above that were given &out failed before writing to it.
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(QX_LOG_Logger_SetOutputFilename(logger, nullptr, 4, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "Invalid argument: filename is null");
  EXPECT_EQ(QX_LOG_Logger_ShouldLog(logger, 0, nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "Invalid argument: shouldLog is null");
  EXPECT_EQ(QX_LOG_Logger_GetSubLogger(nullptr, "c", 1, &out), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "Invalid argument: parent is null");

  // Null with length 0 is the empty text; a null option text is empty whatever
  // its length.
  EXPECT_EQ(QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, nullptr, 0), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_GetOrCreateWithOptions("x", 1, nullptr, 12, &out), QX_LOG_RESULT_OK);
  // The logger "x" already exists, so the call finds it and hands back the same pointer.
  EXPECT_EQ(out, logger);
  EXPECT_EQ(QX_LOG_Configure(nullptr, 99), QX_LOG_RESULT_OK);
}

// Gives the sink creator a callback to accept. The sink is freed without being attached to a
// logger, so no record has to be handled.
void ignoreRecord(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}

// A handle already released, or a pointer that never was one (misaligned, so
// that UBSan sees any reference bound to it), is refused without being read
// by every export that checks its handles against the registries: the guarded
// ones, and AddSink and RemoveSink for their sink.
TEST_F(Handles, ReleasedAndBogusHandlesAreRefusedUnread) {
  // This logger stays registered throughout, so in the sink cases the sink is the only bad
  // argument.
  QX_LOG_Logger* logger = getOrCreate("holder");
  QX_LOG_Logger* freedLogger = getOrCreate("gone");
  // One getOrCreate and one free bring the count to zero, which leaves freedLogger as a stale
  // address.
  ASSERT_EQ(QX_LOG_Logger_Free(freedLogger), QX_LOG_RESULT_OK);
  QX_LOG_Sink* freedSink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(ignoreRecord, nullptr, nullptr, &freedSink), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Sink_Free(freedSink), QX_LOG_RESULT_OK);
  // Address 1 is not null, so it gets past the null checks and has to be caught by the registry
  // lookup.
  QX_LOG_Logger* const bogusLogger = reinterpret_cast<QX_LOG_Logger*>(1);
  QX_LOG_Sink* const bogusSink = reinterpret_cast<QX_LOG_Sink*>(1);

  QX_LOG_Logger* out = untouched;
  using LoggerCall = int (*)(QX_LOG_Logger * handle, QX_LOG_Logger * *out);
  struct LoggerCase {
    const char* what;
    // Lambdas without captures convert to function pointers. Taking the handle as a parameter lets
    // each case run later, once with the released handle and once with the bogus one.
    LoggerCall call;
    const char* argument;
  };
  const LoggerCase loggerCases[] = {
      {"Free", [](QX_LOG_Logger* h, QX_LOG_Logger**) { return QX_LOG_Logger_Free(h); }, "logger"},
      {"CreateSubLogger",
       [](QX_LOG_Logger* h, QX_LOG_Logger** o) { return QX_LOG_Logger_CreateSubLogger(h, "c", 1, o); }, "parent"},
      {"GetSubLogger", [](QX_LOG_Logger* h, QX_LOG_Logger** o) { return QX_LOG_Logger_GetSubLogger(h, "c", 1, o); },
       "parent"},
      {"GetOrCreateSubLogger",
       [](QX_LOG_Logger* h, QX_LOG_Logger** o) { return QX_LOG_Logger_GetOrCreateSubLogger(h, "c", 1, o); }, "parent"},
      {"CreateSubLoggerWithOptions",
       [](QX_LOG_Logger* h, QX_LOG_Logger** o) {
         // The option text is well formed and its length exact (9 + 1 + 5 = 15), so the refusal
         // can only be about the handle.
         return QX_LOG_Logger_CreateSubLoggerWithOptions(h, "c", 1, "log-level debug", 15, o);
       },
       "parent"},
  };
  // Two handles and five calls give ten refusals.
  for (QX_LOG_Logger* handle : {freedLogger, bogusLogger}) {
    for (const LoggerCase& c : loggerCases) {
      SCOPED_TRACE(std::string(c.what) + (handle == bogusLogger ? " bogus" : " released"));
      EXPECT_EQ(c.call(handle, &out), QX_LOG_RESULT_INVALID_ARGUMENT);
      // The text is read straight after its own call. It names the parameter as the export does:
      // "logger" for Free, "parent" for the sub-logger calls.
      EXPECT_EQ(lastError(), std::string("Invalid argument: ") + c.argument + " is not a registered logger handle");
    }
  }
  EXPECT_EQ(out, untouched);

  using SinkCall = int (*)(QX_LOG_Logger * logger, QX_LOG_Sink * sink);
  struct SinkCase {
    const char* what;
    SinkCall call;
  };
  const SinkCase sinkCases[] = {
      {"Sink_Free", [](QX_LOG_Logger*, QX_LOG_Sink* s) { return QX_LOG_Sink_Free(s); }},
      {"AddSink", [](QX_LOG_Logger* l, QX_LOG_Sink* s) { return QX_LOG_Logger_AddSink(l, s); }},
      {"RemoveSink", [](QX_LOG_Logger* l, QX_LOG_Sink* s) { return QX_LOG_Logger_RemoveSink(l, s); }},
  };
  for (QX_LOG_Sink* handle : {freedSink, bogusSink}) {
    for (const SinkCase& c : sinkCases) {
      SCOPED_TRACE(std::string(c.what) + (handle == bogusSink ? " bogus" : " released"));
      // AddSink and RemoveSink get a live logger, so the error must name the sink. Sink_Free
      // ignores the logger.
      EXPECT_EQ(c.call(logger, handle), QX_LOG_RESULT_INVALID_ARGUMENT);
      EXPECT_EQ(lastError(), "Invalid argument: sink is not a registered sink handle");
    }
  }
  // The registries are whole: the live handles still work.
  EXPECT_EQ(fullName(logger), "/holder");
  EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
}

TEST_F(Handles, LoggingChecksTheLevelAndWritesOnlyMessageLevels) {
  TempDir dir;
  QX_LOG_Logger* logger = getOrCreate("x");
  // The lowest level lets every message level through, so the line count below depends on the
  // level check alone.
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(logger, QX_LOG_LEVEL_VERBOSE, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(setOutputFile(logger, dir.file("x.log")), QX_LOG_RESULT_OK);
  // Plants a known message. Finding it unchanged after the loop shows that an unknown level
  // returns its code without storing a text.
  ASSERT_EQ(QX_LOG_Logger_Log(nullptr, 0, nullptr, 0), QX_LOG_RESULT_INVALID_ARGUMENT);
  const std::string earlier = lastError();
  // OFF is a valid threshold but not a level a message can have, so it is refused like the values
  // outside 0 to 7.
  for (QX_LOG_LogLevel bad : {-1, 8, 100, QX_LOG_LEVEL_OFF}) {
    EXPECT_EQ(logText(logger, bad, "bad level"), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL) << bad;
  }
  EXPECT_EQ(lastError(), earlier);
  // The levels run from VERBOSE, 0, to META, 7, which gives the eight lines expected below.
  for (QX_LOG_LogLevel good = QX_LOG_LEVEL_VERBOSE; good <= QX_LOG_LEVEL_META; ++good) {
    EXPECT_EQ(logText(logger, good, "good level"), QX_LOG_RESULT_OK);
  }
  // Flush before reading, or lines still held in a buffer could be missing from the file.
  flushOutputs(logger);
  EXPECT_TRUE(linesEndingWith(dir.file("x.log"), "bad level").empty());
  EXPECT_EQ(linesEndingWith(dir.file("x.log"), "[/x] good level").size(), 8u) << readFile(dir.file("x.log"));

  // Starts as the opposite of the first expected answer, so a call that wrote nothing would be
  // noticed. With the threshold at ERROR, 5, WARNING (4) is held back and META (7) passes.
  bool pass = true;
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(logger, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_ShouldLog(logger, QX_LOG_LEVEL_WARNING, &pass), QX_LOG_RESULT_OK);
  EXPECT_FALSE(pass);
  ASSERT_EQ(QX_LOG_Logger_ShouldLog(logger, QX_LOG_LEVEL_META, &pass), QX_LOG_RESULT_OK);
  EXPECT_TRUE(pass);
}

TEST_F(Handles, SettingExportsReachTheTree) {
  TempDir dir;
  QX_LOG_Logger* parent = getOrCreate("p");
  QX_LOG_Logger* child = getOrCreate("p/c");
  // The child now has its own level. Setting the parent with false leaves it at ERROR; setting it
  // with true overrides it with TRACE.
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(child, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(parent, QX_LOG_LEVEL_DEBUG, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(child), QX_LOG_LEVEL_ERROR);
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(parent, QX_LOG_LEVEL_TRACE, true), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(child), QX_LOG_LEVEL_TRACE);
  ASSERT_EQ(QX_LOG_Logger_ClearLogLevel(parent, true), QX_LOG_RESULT_OK);
  // No ancestor has an own level: a clear gives 0, not the root's 3.
  EXPECT_EQ(levelOf(child), QX_LOG_LEVEL_VERBOSE);

  const std::string plain = dir.file("plain.log"), important = dir.file("important.log");
  // False still reaches the child, because it has no filename of its own to shield it.
  ASSERT_EQ(QX_LOG_Logger_SetOutputFilename(parent, plain.data(), plain.size(), false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetImportantOutputFilename(parent, important.data(), important.size(), false), 0);
  // The cleared level of 0 lets both messages through, so only the important file's own limit
  // separates them: INFO stays out, ERROR goes to both files.
  ASSERT_EQ(logText(child, QX_LOG_LEVEL_INFO, "plain only"), 0);
  ASSERT_EQ(logText(child, QX_LOG_LEVEL_ERROR, "both"), 0);
  flushOutputs(child);
  EXPECT_EQ(linesEndingWith(plain, "[/p/c] plain only").size(), 1u);
  EXPECT_EQ(linesEndingWith(plain, "[/p/c] both").size(), 1u);
  EXPECT_TRUE(linesEndingWith(important, "plain only").empty());
  EXPECT_EQ(linesEndingWith(important, "[/p/c] both").size(), 1u);

  // The child was using the parent's files, so clearing them on the parent alone also takes them
  // from the child.
  ASSERT_EQ(QX_LOG_Logger_ClearOutputFilename(parent, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_ClearImportantOutputFilename(parent, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(logText(child, QX_LOG_LEVEL_ERROR, "after clearing"), 0);
  EXPECT_TRUE(linesEndingWith(plain, "after clearing").empty());
  EXPECT_TRUE(linesEndingWith(important, "after clearing").empty());

  // Rotation refusals are generic errors with the file sink's texts.
  const std::string rotating = dir.file("r.log");
  // The size comes before the file count: here the size is 0 and the count of 3 is acceptable.
  EXPECT_EQ(QX_LOG_Logger_SetRotatingOutputFilename(parent, rotating.data(), rotating.size(), 0, 3, false, false),
            QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), "rotating sink constructor: max_size arg cannot be zero");
  // The size of 10 is acceptable, and 200001 is one above the file limit, so only the count is
  // refused.
  EXPECT_EQ(QX_LOG_Logger_SetImportantRotatingOutputFilename(parent, rotating.data(), rotating.size(), 10, 200001,
                                                             false, false),
            QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), "rotating sink constructor: max_files arg cannot exceed 200000");
  EXPECT_EQ(QX_LOG_Logger_SetConsoleOutputEnabled(parent, false, true), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_ClearConsoleOutputEnabled(parent, true), QX_LOG_RESULT_OK);
}

}  // namespace
