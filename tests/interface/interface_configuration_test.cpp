// Configuration through the C interface: the store of configured settings,
// first-wins across runs, re-application, and the creators with options.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interface/ClientSupport.h"
#include "support/CapturedOutput.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// Gives each test a started library and its own directory for log files. Paths such as /a and /b
// recur in several tests with different settings, and the first stored value wins, so every test
// counts on a store that holds nothing from another one.
class Configuration : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(init(), QX_LOG_RESULT_OK); }

  // The option text with the temporary directory in front of every "@".
  std::string withDir(std::string_view text) const {
    // With a directory /tmp/t, "log-file /a @x.log" becomes "log-file /a /tmp/t/x.log". Each "@"
    // is replaced, so the option texts here cannot contain one for any other purpose.
    std::string out;
    for (char c : text) out += c == '@' ? dir.path().string() + "/" : std::string(1, c);
    return out;
  }

  // A wrong result is reported but does not end the calling test. The handle stays null when the
  // call writes none, so callers that go on to use it should check it first.
  QX_LOG_Logger* createWithOptions(std::string_view name, std::string_view options, int expected) {
    QX_LOG_Logger* logger = nullptr;
    EXPECT_EQ(QX_LOG_Logger_CreateWithOptions(name.data(), name.size(), options.data(), options.size(), &logger),
              expected)
        << lastError();
    return logger;
  }

  TempDir dir;
};

// The level is configured before any logger exists, so it can reach /a/b only by way of the store
// at creation.
TEST_F(Configuration, StoredSettingsReachLoggersMadeLater) {
  ASSERT_EQ(configure("log-level /a/b debug"), QX_LOG_RESULT_OK);
  QX_LOG_Logger* ab = nullptr;
  ASSERT_EQ(QX_LOG_Logger_Create("a/b", 3, &ab), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(ab), QX_LOG_LEVEL_DEBUG);
  // Its parent was made on the way and has no stored level: the default.
  EXPECT_EQ(levelOf(get("a")), QX_LOG_LEVEL_INFO);

  // Also after the configured node died and is made again.
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(ab, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  // The level was set to error by hand just before, so a debug level at the end cannot come from a
  // node that survived. The parent is freed as well, since it was made along with the child.
  ASSERT_EQ(QX_LOG_Logger_Free(ab), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_Free(get("a")), QX_LOG_RESULT_OK);
  // Proves that the node is really gone; otherwise the next line would look up the old logger and
  // say nothing about the store.
  ASSERT_EQ(get("a/b"), nullptr);
  EXPECT_EQ(levelOf(getOrCreate("a/b")), QX_LOG_LEVEL_DEBUG);
}

// Before each configuration run the level is moved to error by hand. A return to info then shows
// that the stored value was applied again, and a level still at error shows that it was not.
TEST_F(Configuration, FirstValueWinsAndEveryMentionReappliesIt) {
  ASSERT_EQ(configure("log-level /a info"), QX_LOG_RESULT_OK);
  QX_LOG_Logger* a = getOrCreate("a");
  EXPECT_EQ(levelOf(a), QX_LOG_LEVEL_INFO);
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(a, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);

  // The second value loses against the stored info, yet naming /a is enough to apply the store:
  // the level goes from error to info, never to warning.
  ASSERT_EQ(configure("log-level /a warning"), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(a), QX_LOG_LEVEL_INFO);

  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(a, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  // The option concerns the console, but the mention of /a applies all that is stored for it, the
  // level included.
  ASSERT_EQ(configure("log-console /a off"), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(a), QX_LOG_LEVEL_INFO);

  // A run that does not mention "/a" leaves it alone.
  ASSERT_EQ(QX_LOG_Logger_SetLogLevel(a, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(configure("log-level /b trace"), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(a), QX_LOG_LEVEL_ERROR);
}

// The first run stores a file name without rotation, the second a different name with rotation.
// The name is taken already, so x.log stays, while the still empty rotation fields are filled with
// 300 bytes and 2 old files.
TEST_F(Configuration, TheStoreMergesFieldByField) {
  ASSERT_EQ(configure(withDir("log-file /a @x.log")), QX_LOG_RESULT_OK);
  ASSERT_EQ(configure(withDir("log-file /a @y.log rotate 300 2")), QX_LOG_RESULT_OK);
  QX_LOG_Logger* a = getOrCreate("a");
  // Each text has 38 characters, so 20 lines are at least 760 bytes even without their prefixes.
  // That is more than two files of 300 bytes hold, so the output has to rotate more than once, and
  // the missing x.3.log shows that the count of 2 is kept.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(logText(a, QX_LOG_LEVEL_INFO, "a line of some length to fill the file"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.file("x.1.log")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.3.log")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("y.log")));
  EXPECT_LE(std::filesystem::file_size(dir.file("x.log")), 300u);
}

TEST_F(Configuration, RootIsConfiguredThroughSlash) {
  // An option without a logger name refers to the root here, which is looked up by the empty name.
  ASSERT_EQ(configure("log-level debug"), QX_LOG_RESULT_OK);
  EXPECT_EQ(levelOf(get("")), QX_LOG_LEVEL_DEBUG);
}

TEST_F(Configuration, CreatorOptionsReferToTheNewLoggerAndItsDescendants) {
  // Names in the options are relative to the new logger: the level has no name and applies to /dev
  // itself, "net" means /dev/net. The file is not opened until that logger exists, which the check
  // for the missing file relies on.
  QX_LOG_Logger* dev = createWithOptions("dev", withDir("log-level debug\nlog-file net @dev-net.log"), 0);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(levelOf(dev), QX_LOG_LEVEL_DEBUG);
  EXPECT_FALSE(std::filesystem::exists(dir.file("dev-net.log")));
  QX_LOG_Logger* net = getOrCreate("dev/net");
  ASSERT_EQ(logText(net, QX_LOG_LEVEL_INFO, "over the wire"), 0);
  // The file is read while the logger is still open, so buffered lines have to be written out
  // first.
  flushOutputs(net);
  EXPECT_EQ(linesEndingWith(dir.file("dev-net.log"), "[/dev/net] over the wire").size(), 1u)
      << readFile(dir.file("dev-net.log"));

  // The same with a leading separator, and through GetOrCreate on an existing
  // logger: first-wins for the level, the new field applies.
  QX_LOG_Logger* again = nullptr;
  const std::string options = "log-level error\nlog-console on";
  // "/dev" and "dev" name the same logger, so the same handle comes back. The error level loses
  // against the debug stored at creation.
  ASSERT_EQ(QX_LOG_Logger_GetOrCreateWithOptions("/dev", 4, options.data(), options.size(), &again), 0);
  EXPECT_EQ(again, dev);
  EXPECT_EQ(levelOf(dev), QX_LOG_LEVEL_DEBUG);
}

// The option language and the exports reach the same console settings;
// "on" colours also into the capture's file, which shows the choice. A mode
// or colour the exports do not know changes nothing.
TEST_F(Configuration, ConsoleSplitAndColourFromOptionsAndExports) {
  ASSERT_EQ(configure("log-console /s split\nlog-console-color /s on"), QX_LOG_RESULT_OK) << lastError();
  QX_LOG_Logger* s = getOrCreate("s");
  // Has no console settings of its own, so what it prints shows what it takes over from /s.
  QX_LOG_Logger* child = getOrCreate("s/child");
  EXPECT_EQ(QX_LOG_Logger_SetConsoleOutputMode(s, 3, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "Invalid argument: mode is not one of its constants");
  EXPECT_EQ(QX_LOG_Logger_SetConsoleColor(s, 7, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  CapturedOutput out(stdout);
  CapturedOutput err(stderr);
  // In split mode the info line goes to stdout and the error line to stderr, each to one stream
  // alone.
  logText(child, QX_LOG_LEVEL_INFO, "split info");
  logText(child, QX_LOG_LEVEL_ERROR, "split error");
  // With plain "on" the error line reaches both streams. Colour is switched off on the child only,
  // which overrides the "on" it had from its parent.
  ASSERT_EQ(QX_LOG_Logger_SetConsoleOutputMode(s, QX_LOG_CONSOLE_OUTPUT_ON, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetConsoleColor(child, QX_LOG_CONSOLE_COLOR_OFF, false), QX_LOG_RESULT_OK);
  logText(child, QX_LOG_LEVEL_ERROR, "both plain");
  // Clearing removes the child's own colour choice. The last message must then appear in neither
  // stream, because the parent's console output is off.
  ASSERT_EQ(QX_LOG_Logger_ClearConsoleColor(child, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetConsoleOutputMode(s, QX_LOG_CONSOLE_OUTPUT_OFF, false), QX_LOG_RESULT_OK);
  logText(child, QX_LOG_LEVEL_ERROR, "silent");
  const std::string errText = err.bytes();
  const std::string outText = out.bytes();
  const auto lines = [](const std::string& text) {
    std::vector<std::string> found;
    // Cuts at "\r\n" and steps over both characters. Text after the last line end is dropped, so
    // an unfinished line would show up as missing.
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      // Keeps the level field and the message and drops the fields between them, which vary from
      // run to run. The colour codes contain "[" but no "]", so the first "]" still closes the
      // level field; a message must not contain one. A line without any "]" is kept whole, as npos
      // + 1 wraps to 0.
      found.push_back(line.substr(0, line.find(']') + 1) + line.substr(line.rfind(']') + 1));
    }
    return found;
  };
  // The colour wraps the word alone and the padding follows the reset, so the field is 8
  // characters wide with or without colour: "Info" plus 4 blanks, "Error" plus 3.
  EXPECT_EQ(lines(outText), (std::vector<std::string>{"[\x1b[32mInfo\x1b[0m    ] split info", "[Error   ] both plain"}))
      << outText;
  EXPECT_EQ(lines(errText),
            (std::vector<std::string>{"[\x1b[1;31mError\x1b[0m   ] split error", "[Error   ] both plain"}))
      << errText;
}

// If the creator had taken over the option, the lookup after Deinit would be refused as not
// initialised. The result code is what counts here, since the logger itself was freed before.
TEST_F(Configuration, CreatorsNeverTouchTheEnforcementFlag) {
  QX_LOG_Logger* e = createWithOptions("e", "log-enforce-init true", 0);
  ASSERT_EQ(QX_LOG_Logger_Free(e), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  QX_LOG_Logger* logger = nullptr;
  EXPECT_EQ(QX_LOG_Logger_Get("e", 1, &logger), QX_LOG_RESULT_OK);
}

TEST_F(Configuration, CreatorsWithOptionsThatDoNotParseLeaveNoHandle) {
  const std::string bad = "log-level verbose\nlog-level loud";
  // A value that no call would hand out, used for comparison only and never dereferenced. If it is
  // still there after a failure, the output was not written, not even with null.
  QX_LOG_Logger* const untouched = reinterpret_cast<QX_LOG_Logger*>(0x1);
  QX_LOG_Logger* logger = untouched;
  EXPECT_EQ(QX_LOG_Logger_CreateWithOptions("p", 1, bad.data(), bad.size(), &logger),
            QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(QX_LOG_Logger_GetOrCreateWithOptions("p", 1, bad.data(), bad.size(), &logger),
            QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(logger, untouched);
  EXPECT_EQ(get("p"), nullptr);

  QX_LOG_Logger* parent = getOrCreate("parent");
  EXPECT_EQ(QX_LOG_Logger_CreateSubLoggerWithOptions(parent, "c", 1, bad.data(), bad.size(), &logger),
            QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(logger, untouched);
  // Nothing held the new node, so it is gone again; nothing was stored.
  EXPECT_EQ(get("parent/c"), nullptr);
  // The first line of the options alone would have given another level; the default shows that a
  // text with one bad line is not stored in part.
  EXPECT_EQ(levelOf(getOrCreate("parent/c")), QX_LOG_LEVEL_INFO);
}

TEST_F(Configuration, SubLoggerOptionsUseTheNewFullName) {
  QX_LOG_Logger* parent = getOrCreate("stage");
  QX_LOG_Logger* motor = nullptr;
  // The first line applies to /stage/motor, the second to /stage/motor/axis: names are relative to
  // the new logger and not to the parent the call was made on.
  const std::string options = "log-level trace\nlog-level axis error";
  ASSERT_EQ(QX_LOG_Logger_CreateSubLoggerWithOptions(parent, "motor", 5, options.data(), options.size(), &motor),
            0)
      << lastError();
  EXPECT_EQ(fullName(motor), "/stage/motor");
  EXPECT_EQ(levelOf(motor), QX_LOG_LEVEL_TRACE);
  EXPECT_EQ(levelOf(getOrCreate("stage/motor/axis")), QX_LOG_LEVEL_ERROR);
}

// The same text is accepted while it is merely stored. Once "a" exists, the settings are applied
// to loggers on that path, and the empty part between the two separators is refused. The message
// shows the name completed with a leading separator.
TEST_F(Configuration, AnEmptyComponentFailsOnlyWhenTheLoggerPathExists) {
  ASSERT_EQ(configure("log-level a//b info"), QX_LOG_RESULT_OK);
  getOrCreate("a");
  EXPECT_EQ(configure("log-level a//b info"), QX_LOG_RESULT_INVALID_NAME);
  EXPECT_EQ(lastError(), "The logger name \"/a//b\" contains consecutive hierarchy separators");
}

TEST_F(Configuration, RotationRefusalsAreGenericErrorsWithTheirTexts) {
  struct Case {
    const char* options;
    const char* message;
  };
  // A size of zero, and a count just one above the limit of 200000.
  const Case cases[] = {
      {"log-file /a @x.log rotate 0 3", "rotating sink constructor: max_size arg cannot be zero"},
      {"log-file /b @y.log rotate 100 200001", "rotating sink constructor: max_files arg cannot exceed 200000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(configure(withDir(c.options)), QX_LOG_RESULT_OK);  // no logger yet: stored only
  }
  // Stays null through both failed creations. Create and GetOrCreate are tried on different names,
  // because each has its own stored refusal to run into.
  QX_LOG_Logger* logger = nullptr;
  EXPECT_EQ(QX_LOG_Logger_Create("a", 1, &logger), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), cases[0].message);
  EXPECT_EQ(logger, nullptr);
  EXPECT_EQ(QX_LOG_Logger_GetOrCreate("b", 1, &logger), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), cases[1].message);

  // With the logger in place the configuration call itself fails.
  QX_LOG_Logger* c = getOrCreate("c");
  EXPECT_EQ(configure(withDir("log-level /c debug\nlog-file /c @z.log rotate 0 3")), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), cases[0].message);
  // The fields before the failing one are set.
  EXPECT_EQ(levelOf(c), QX_LOG_LEVEL_DEBUG);
}

// A file that cannot be opened (its folder would be inside a plain file),
// then the corrected one: the failed value is reported and not kept, for a
// logger that exists and for one that is made only afterwards.
TEST_F(Configuration, AValueThatFailedToApplyIsNotKept) {
  {
    // An ordinary file in the place of a folder makes "plain/bad/x.log" impossible to open on any
    // platform, without depending on access rights.
    FILE* plain = fopen(dir.file("plain").c_str(), "wb");
    ASSERT_NE(plain, nullptr);
    fclose(plain);
  }
  // Each round uses its own name, so the second starts without settings stored by the first.
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "existing logger" : "logger made later");
    const std::string name = existing ? "p" : "q";
    QX_LOG_Logger* early = existing ? getOrCreate(name) : nullptr;
    const int badCode = configure(withDir("log-file /" + name + " @plain/bad/x.log"));
    QX_LOG_Logger* logger = early;
    if (existing) {
      EXPECT_EQ(badCode, QX_LOG_RESULT_ERROR);
    } else {
      ASSERT_EQ(badCode, QX_LOG_RESULT_OK);  // stored only
      EXPECT_EQ(QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger), QX_LOG_RESULT_ERROR);
      // The error has to name the path, since the creation that fails comes long after the
      // configuration that caused it.
      EXPECT_NE(lastError().find("plain"), std::string::npos) << lastError();
      // The next creation works, descendants included.
      logger = getOrCreate(name + "/child");
      ASSERT_NE(logger, nullptr);
      ASSERT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
      logger = getOrCreate(name);
    }
    ASSERT_NE(logger, nullptr);
    // Naming the logger applies everything stored for it, so a bad file name still in the store
    // would make this harmless level change fail again.
    EXPECT_EQ(configure("log-level /" + name + " debug"), QX_LOG_RESULT_OK) << lastError();
    EXPECT_EQ(levelOf(logger), QX_LOG_LEVEL_DEBUG);
    const std::string good = name + "-good.log";
    // The first value wins, so this name can take effect only if the failed one has left the
    // store.
    ASSERT_EQ(configure(withDir("log-file /" + name + " @" + good)), QX_LOG_RESULT_OK) << lastError();
    ASSERT_EQ(logText(logger, QX_LOG_LEVEL_INFO, "corrected"), QX_LOG_RESULT_OK);
    flushOutputs(logger);
    EXPECT_EQ(linesEndingWith(dir.file(good), "] corrected").size(), 1u) << readFile(dir.file(good));
    EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
  }
}

TEST_F(Configuration, ConfigureFromFileReadsTheFile) {
  const std::string file = dir.file("app.cfg");
  {
    FILE* out = fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The second option has no value and must be accepted in that form as well.
    fputs("log-level /app warning\nlog-enforce-init\n", out);
    fclose(out);
  }
  ASSERT_EQ(QX_LOG_ConfigureFromFile(file.data(), file.size(), false), QX_LOG_RESULT_OK) << lastError();
  EXPECT_EQ(levelOf(getOrCreate("app")), QX_LOG_LEVEL_WARNING);

  const std::string missing = dir.file("missing.cfg");
  // The last argument decides about a missing file: with true it is no error, with false it is an
  // invalid configuration that names the file.
  EXPECT_EQ(QX_LOG_ConfigureFromFile(missing.data(), missing.size(), true), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_ConfigureFromFile(missing.data(), missing.size(), false), QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(lastError(), "Log configuration file \"" + missing + "\" not found");
}

// Extension: the important file from the option language, with a size unit; the
// file takes warnings and worse only.
TEST_F(Configuration, LogImportantFileFillsTheImportantFile) {
  ASSERT_EQ(configure(withDir("log-file /imp @all.log\nlog-important-file /imp @imp.log rotate 1k 2")),
            QX_LOG_RESULT_OK)
      << lastError();
  QX_LOG_Logger* imp = getOrCreate("imp");
  const std::string filler(200, 'x');
  // Twelve texts of 200 bytes are 2400 bytes without prefixes, more than two files of 1024 bytes
  // hold, so a third file, imp.2.log, is certain.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(logText(imp, QX_LOG_LEVEL_WARNING, filler), QX_LOG_RESULT_OK);
  ASSERT_EQ(logText(imp, QX_LOG_LEVEL_INFO, "only in the plain file"), QX_LOG_RESULT_OK);
  flushOutputs(imp);
  EXPECT_EQ(linesEndingWith(dir.file("all.log"), "only in the plain file").size(), 1u);
  EXPECT_TRUE(linesEndingWith(dir.file("imp.log"), "only in the plain file").empty());
  // 1k is 1024 bytes: a file holds a few of these lines, and twelve of them
  // rotate, two old files kept.
  EXPECT_LE(std::filesystem::file_size(dir.file("imp.log")), 1024u);
  EXPECT_GE(linesEndingWith(dir.file("imp.1.log"), filler).size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir.file("imp.2.log")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("imp.3.log")));
}

// Extension: "{EXE_DIR}/" in a log file name is the executable's folder, never a
// folder of that name under the working directory.
TEST_F(Configuration, ExecutableDirectoryPrefixPlacesLogFilesBesideTheProgram) {
  // The folder lies outside the temporary directory but borrows its name, so that runs at the same
  // time do not share one.
  const std::filesystem::path beside =
      std::filesystem::path(QX_TEST_EXECUTABLE_DIR) / ("qxtest-" + dir.path().filename().string());
  const std::filesystem::path previous = std::filesystem::current_path();
  // With the temporary directory as working directory, a prefix taken literally would create a
  // "{EXE_DIR}" folder there, where the check below looks for it.
  std::filesystem::current_path(dir.path());
  const std::string folder = beside.filename().string();
  ASSERT_EQ(configure("log-file /exe {EXE_DIR}/" + folder + "/app.log\n" +
                      "log-important-file /exe {EXE_DIR}/" + folder + "/imp.log"),
            QX_LOG_RESULT_OK);
  QX_LOG_Logger* exe = getOrCreate("exe");
  ASSERT_EQ(logText(exe, QX_LOG_LEVEL_ERROR, "beside the program"), QX_LOG_RESULT_OK);
  flushOutputs(exe);
  ASSERT_EQ(QX_LOG_Logger_Free(exe), QX_LOG_RESULT_OK);
  // Restored before the temporary directory goes away, because some platforms refuse to delete the
  // current directory.
  std::filesystem::current_path(previous);
  EXPECT_EQ(linesEndingWith((beside / "app.log").string(), "beside the program").size(), 1u);
  EXPECT_EQ(linesEndingWith((beside / "imp.log").string(), "beside the program").size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "{EXE_DIR}"));
  // Removed by hand, as the folder is not inside the directory that the fixture owns.
  std::filesystem::remove_all(beside);
}

}  // namespace
