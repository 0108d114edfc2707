// Configuration files: inclusion, the file limit, missing and unreadable
// files, and how names become paths. Each case works in a fresh directory
// that is also the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "common/Exceptions.h"
#include "common/Limits.h"
#include "config/ConfigFileReader.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionParser.h"
#include "platform/Files.h"
#include "support/TempDir.h"

using namespace QuorvixLog;
namespace fs = std::filesystem;

namespace {

// Reads real files through readConfigFile and parseOptions and checks what they leave in a
// ConfigurationRun, or the exact text of the exception they throw. The fixture enters a temporary
// directory, so plain names in write(), in the calls and inside the files all resolve there. run_
// gathers records and filesRead over all the calls of one test, so a test that must start clean
// replaces it or uses a local run. The prefix tests at the end also compare paths with the folder
// of the running executable.
class ConfigFiles : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so previous_ takes the old working
  // directory before the body changes it.
  ConfigFiles() : previous_(fs::current_path()) { fs::current_path(dir_.path()); }
  // The body runs before the members are destroyed, so the process has left the directory by the
  // time dir_ goes; some platforms refuse to remove a working directory.
  ~ConfigFiles() override { fs::current_path(previous_); }

  // Binary mode keeps "\r\n" and byte counts as given. The temporary stream closes at the end of
  // the statement, so the contents are on disk before the next read, and an existing file is
  // replaced. Parent directories must already exist.
  void write(const fs::path& name, const std::string& contents) {
    std::ofstream(name, std::ios::binary) << contents;
  }

  // The message of the InvalidConfigurationException that reading throws.
  std::string failure(const std::string& name, bool optional = false) {
    try {
      readConfigFile(run_, name, optional);
    } catch (const InvalidConfigurationException& e) {
      return e.what();
    }
    // Returned rather than reported, so the caller's EXPECT_EQ shows it beside the message it
    // wanted. Exceptions of other types pass through and fail the test.
    return "no error";
  }

  // Takes the full logger path, such as "/dev/net". A lookup with find adds no record, so a later
  // check that records is empty still holds.
  bool hasLevel(const std::string& path) const {
    const auto found = run_.records.find(path);
    return found != run_.records.end() && found->second.level.has_value();
  }

  qxtest::TempDir dir_;
  fs::path previous_;
  ConfigurationRun run_;
};

TEST_F(ConfigFiles, ReadsOptionsAndRecordsTheAbsolutePath) {
  // Covers both line endings, an empty line and a line with an unknown option name, which is
  // passed over without an error.
  write("a.cfg", "log-level /a info\r\nlog-console /a on\r\n\r\nnot-an-option\n");
  readConfigFile(run_, "a.cfg", false);
  EXPECT_EQ(run_.records.at("/a").level, 3);
  EXPECT_EQ(run_.records.at("/a").consoleOutput, ConsoleOutput::Both);
  ASSERT_EQ(run_.filesRead.size(), 1u);
  EXPECT_TRUE(run_.filesRead[0].is_absolute());
  // Asks whether both paths lead to the same file, so a temporary directory reached through a
  // symbolic link does not matter.
  EXPECT_TRUE(fs::equivalent(run_.filesRead[0], dir_.path() / "a.cfg"));
}

// The rule is wider than loops: twice.cfg names b.cfg twice in a row, and in the last text two
// different files lead to c.cfg, the second time under another spelling.
TEST_F(ConfigFiles, RejectsEveryFileReadASecondTime) {
  write("self.cfg", "log-config-file self.cfg");
  write("twice.cfg", "log-config-file b.cfg\nlog-config-file b.cfg");
  write("b.cfg", "log-level /b info");
  write("c.cfg", "log-level /c info");
  write("a-includes-c.cfg", "log-config-file c.cfg");
  write("b-includes-c.cfg", "log-config-file ./sub/../c.cfg");
  // Where the system walks a path part by part, "./sub/../c.cfg" only resolves if sub exists.
  fs::create_directory("sub");
  const char* const texts[] = {"log-config-file self.cfg", "log-config-file twice.cfg",
                               "log-config-file a-includes-c.cfg\nlog-config-file b-includes-c.cfg"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // A run of its own for each text, so that no file read for one can count as a repeat in the
    // next.
    ConfigurationRun run;
    try {
      parseOptions(run, text);
      ADD_FAILURE() << "no error";
    } catch (const InvalidConfigurationException& e) {
      EXPECT_STREQ(e.what(), "Circular configuration files");
    }
  }
}

TEST_F(ConfigFiles, ReadsAChainOf101FilesAndRefusesThe102ndEvenIfOptionalAndMissing) {
  // Each file sets a level and then includes its successor: f1.cfg holds "log-level /f1 info" and
  // "log-config-file f2.cfg". For i = 101 next is empty, which ends the chain.
  for (int i = 1; i <= 101; ++i) {
    const std::string next = i < 101 ? "log-config-file f" + std::to_string(i + 1) + ".cfg" : "";
    write("f" + std::to_string(i) + ".cfg", "log-level /f" + std::to_string(i) + " info\n" + next);
  }
  readConfigFile(run_, "f1.cfg", false);
  EXPECT_EQ(run_.filesRead.size(), 101u);
  EXPECT_TRUE(hasLevel("/f1"));
  EXPECT_TRUE(hasLevel("/f101"));

  // f102.cfg is never written. If absence were looked at before the limit, the optional file would
  // be skipped and failure() would return "no error".
  write("f101.cfg", "log-level /f101 info\nlog-config-file f102.cfg optional");
  // The first pass left all 101 files in filesRead, so f1.cfg would otherwise be a repeated read.
  run_ = ConfigurationRun{};
  EXPECT_EQ(failure("f1.cfg"), "Too many configuration files");
  // The refused file is not recorded, while the 101 read before it stay in the run although the
  // call threw.
  EXPECT_EQ(run_.filesRead.size(), 101u);
}

TEST_F(ConfigFiles, MissingFilesFailUnlessOptional) {
  readConfigFile(run_, "missing.cfg", true);
  // A missing directory on the way counts as a missing file.
  readConfigFile(run_, "no-such-dir/missing.cfg", true);
  parseOptions(run_, "log-config-file missing.cfg optional");
  EXPECT_TRUE(run_.records.empty());
  EXPECT_TRUE(run_.filesRead.empty());
  EXPECT_EQ(failure("missing.cfg"), "Log configuration file \"missing.cfg\" not found");
  // A regular file in the place of a directory also makes the name "not found", not "failed to
  // open".
  write("plain", "");
  EXPECT_EQ(failure("plain/missing.cfg"), "Log configuration file \"plain/missing.cfg\" not found");
  // The message quotes the name as it was written, with the prefix unexpanded.
  EXPECT_EQ(failure("{EXE_DIR}/qxtest-missing-file.cfg"),
            "Log configuration file \"{EXE_DIR}/qxtest-missing-file.cfg\" not found");
}

TEST_F(ConfigFiles, ADirectoryCannotBeOpenedEvenWhenOptional) {
  fs::create_directory("folder.cfg");
  EXPECT_EQ(failure("folder.cfg"), "Failed to open log configuration file \"folder.cfg\"");
  // Optional forgives only absence; something that exists but cannot be opened still fails.
  EXPECT_EQ(failure("./folder.cfg/", true), "Failed to open log configuration file \"./folder.cfg/\"");
  EXPECT_TRUE(run_.filesRead.empty());
}

// Devices are refused rather than read: /dev/zero would never end.
TEST_F(ConfigFiles, OnlyRegularFilesAreRead) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
  EXPECT_EQ(failure("/dev/zero"), "Failed to open log configuration file \"/dev/zero\"");
}

// /proc/self/mem opens as a regular file, but reading its first page fails.
TEST_F(ConfigFiles, AFailingReadIsReported) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  EXPECT_EQ(failure("/proc/self/mem"), "Failed to read log configuration file \"/proc/self/mem\"");
  // A file enters filesRead only when its contents could be read.
  EXPECT_TRUE(run_.filesRead.empty());
}

// A loop of symbolic links is there but can never be opened: it fails like
// any other unreadable file, also when optional.
TEST_F(ConfigFiles, ALoopOfSymbolicLinksCannotBeOpenedEvenWhenOptional) {
  try {
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
  } catch (const fs::filesystem_error&) {
    // Creating links may be unsupported or need a privilege, so the test is skipped rather than
    // failed.
    GTEST_SKIP() << "no symbolic links here";
  }
  EXPECT_EQ(failure("loop-a"), "Failed to open log configuration file \"loop-a\"");
  EXPECT_EQ(failure("loop-a", true), "Failed to open log configuration file \"loop-a\"");
}

// Refused before anything is read: a sparse file of 100 GB, and a file that
// claims size 0 but reads on (the proc file system).
TEST_F(ConfigFiles, AFileLargerThanTheLimitIsRefused) {
  const std::string limit = " is larger than the limit of 1048576 bytes";
  // The option line is 18 bytes long, so 1048558 spaces in front of it make exactly 1048576 bytes,
  // the largest size accepted. The level check shows that the end of the file was read too.
  write("at-limit.cfg", std::string(maxConfigFileSize - 18, ' ') + "log-level /a info\n");
  readConfigFile(run_, "at-limit.cfg", false);
  EXPECT_TRUE(hasLevel("/a"));
  write("past-limit.cfg", std::string(maxConfigFileSize + 1, ' '));
  EXPECT_EQ(failure("past-limit.cfg"), "Log configuration file \"past-limit.cfg\"" + limit);
  {
    // The stream closes at the end of the block, leaving an empty file that can then be resized.
    std::ofstream("sparse.cfg", std::ios::binary);
  }
  std::error_code error;
  // 100 << 30 is 107374182400 bytes. A file system may refuse such a size, and then the check is
  // left out.
  fs::resize_file("sparse.cfg", 100ull << 30, error);
  if (!error) {
    EXPECT_EQ(failure("sparse.cfg", true), "Log configuration file \"sparse.cfg\"" + limit);
  }
  if (fs::exists("/proc/self/pagemap")) {
    EXPECT_EQ(failure("/proc/self/pagemap"), "Log configuration file \"/proc/self/pagemap\"" + limit);
  }
  // Only at-limit.cfg was recorded; the refused files left no trace.
  EXPECT_EQ(run_.filesRead.size(), 1u);
}

TEST_F(ConfigFiles, ANameTooLongForAnyFileIsAbsent) {
  // Common file systems allow 255 bytes for one name, so the system reports an error other than
  // plain absence. It is still treated as absence: silent when optional, "not found" when not.
  const std::string name(300, 'n');
  readConfigFile(run_, name, true);
  EXPECT_EQ(failure(name), "Log configuration file \"" + name + "\" not found");
}

TEST_F(ConfigFiles, AByteOrderMarkStaysInFrontOfTheFirstOptionName) {
  // The three bytes become part of the first word, which is then an unknown option and is ignored
  // without an error. The second line is unaffected.
  write("bom.cfg", "\xEF\xBB\xBFlog-level /first info\nlog-level /second info\n");
  readConfigFile(run_, "bom.cfg", false);
  EXPECT_FALSE(hasLevel("/first"));
  EXPECT_TRUE(hasLevel("/second"));
}

TEST_F(ConfigFiles, ContentsEndAtTheFirstNul) {
  write("ends-early.cfg", std::string("log-level /before info\n\0log-level /after info\n", 44));
  readConfigFile(run_, "ends-early.cfg", false);
  EXPECT_TRUE(hasLevel("/before"));
  EXPECT_FALSE(hasLevel("/after"));
}

TEST_F(ConfigFiles, RelativeNamesInsideFilesAreRelativeToTheWorkingDirectory) {
  fs::create_directory("sub");
  // inner.cfg exists both beside outer.cfg and in the working directory, and the level that gets
  // set tells which was taken.
  write("sub/outer.cfg", "log-config-file inner.cfg");
  write("sub/inner.cfg", "log-level /wrong info");
  write("inner.cfg", "log-level /right info");
  readConfigFile(run_, "sub/outer.cfg", false);
  EXPECT_TRUE(hasLevel("/right"));
  EXPECT_FALSE(hasLevel("/wrong"));
}

// An included file shares the run with the text that names it, so log-name carries over and "net"
// becomes "/dev/net" instead of "/net".
TEST_F(ConfigFiles, ANameSetInAFileStaysAfterIt) {
  write("name.cfg", "log-name dev");
  parseOptions(run_, "log-config-file name.cfg\nlog-level net debug");
  EXPECT_TRUE(hasLevel("/dev/net"));
}

TEST_F(ConfigFiles, AnErrorInAnIncludedFileEndsTheWholeParse) {
  write("bad.cfg", "log-level /x loud");
  try {
    parseOptions(run_, "log-config-file bad.cfg\nlog-level /after info");
    ADD_FAILURE() << "no error";
  } catch (const InvalidConfigurationException& e) {
    // rfind with position 0 matches only at the start, so this checks the beginning of the message
    // and leaves the list of level words open.
    EXPECT_EQ(std::string(e.what()).rfind("Invalid argument 'loud' for log-level option.", 0), 0u) << e.what();
  }
  EXPECT_FALSE(hasLevel("/after"));
}

// "{EXE_DIR}" followed by a separator of the platform, at the very start.
TEST(ExecutableDirectoryPrefix, IsRecognisedOnlyAtTheStartWithASeparator) {
  const bool backslashSeparates = Platform::isPathSeparator('\\');
  struct Case {
    const char* name;
    std::optional<std::string_view> rest;
  };
  // Exactly one separator goes with the prefix, so "{EXE_DIR}//x" leaves "/x". An empty rest means
  // the prefix was there with nothing behind it; nullopt means it was not recognised.
  const Case cases[] = {
      {"{EXE_DIR}/x.cfg", "x.cfg"},
      {"{EXE_DIR}/", ""},
      {"{EXE_DIR}//x", "/x"},
      {"{EXE_DIR}\\x.cfg", backslashSeparates ? std::optional<std::string_view>("x.cfg") : std::nullopt},
      {"{EXE_DIR}", std::nullopt},
      {"{EXE_DIR}x.cfg", std::nullopt},
      {"{exe_dir}/x.cfg", std::nullopt},
      {" {EXE_DIR}/x.cfg", std::nullopt},
      {"logs/{EXE_DIR}/x.cfg", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(afterExecutableDirectoryPrefix(c.name), c.rest) << c.name;
}

// Log file names keep their bytes unless the prefix leads them.
TEST(ExecutableDirectoryPrefix, ExpandsLogFileNamesToTheExecutablesFolder) {
  const fs::path directory = getExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  // Compared as paths: the rest keeps its own separators.
  EXPECT_EQ(fs::path(expandLogFileName("{EXE_DIR}/logs/app.log")), directory / "logs" / "app.log");
  EXPECT_EQ(expandLogFileName("logs/{EXE_DIR}/app.log"), "logs/{EXE_DIR}/app.log");
  EXPECT_EQ(expandLogFileName("app.log"), "app.log");
  // Names in any script survive the way back to narrow text (UTF-8).
  const std::string utf8 = "\xC3\x9Cn\xC3\xAF/\xE6\x97\xA5\xE6\x9C\xAC.log";
  EXPECT_EQ(Platform::narrowFromPath(Platform::pathFromNarrow(utf8)), utf8);
  // A rest that is itself absolute replaces the executable's folder instead of being joined to it.
  // The file need not exist.
  const fs::path absolute = fs::absolute("elsewhere.log");
  EXPECT_EQ(expandLogFileName("{EXE_DIR}/" + Platform::narrowFromPath(absolute)), Platform::narrowFromPath(absolute));
}

// Where "\" is no separator, "{EXE_DIR}\x.cfg" is a literal name under the
// working directory.
TEST_F(ConfigFiles, TheExecutableDirectoryPrefixTakesOnlyTheSeparatorsOfThePlatform) {
  if (Platform::isPathSeparator('\\')) GTEST_SKIP() << "\"\\\" separates here; the table above covers it";
  fs::create_directory("{EXE_DIR}");
  // Here the backslash is an ordinary character, so this writes one file directly in the working
  // directory, not one inside the folder created above.
  write("{EXE_DIR}\\x.cfg", "log-level /literal info");
  readConfigFile(run_, "{EXE_DIR}\\x.cfg", false);
  EXPECT_TRUE(hasLevel("/literal"));
  EXPECT_TRUE(fs::equivalent(run_.filesRead.at(0), dir_.path() / "{EXE_DIR}\\x.cfg"));
}

TEST_F(ConfigFiles, TheExecutableDirectoryPrefixNamesTheTestsOwnDirectory) {
  // The expected folder comes from a macro, so getExecutableDirectory is not checked against its
  // own result.
  const fs::path executableDirectory = QX_TEST_EXECUTABLE_DIR;
  ASSERT_FALSE(getExecutableDirectory().empty());
  EXPECT_TRUE(fs::equivalent(getExecutableDirectory(), executableDirectory));

  // The file lies outside the fixture's directory, so it borrows the temporary directory's name to
  // keep apart from others in that folder.
  const std::string name = "qxtest-" + dir_.path().filename().string() + ".cfg";
  write(executableDirectory / name, "log-level /beside info");
  // With the platform's other separator too, where it has one.
  const std::string separators = Platform::isPathSeparator('\\') ? "/\\" : "/";
  for (const char separator : separators) {
    // Both separators lead to the same file, and one run would reject the second read as circular.
    ConfigurationRun run;
    readConfigFile(run, std::string("{EXE_DIR}") + separator + name, false);
    EXPECT_EQ(run.records.count("/beside"), 1u) << separator;
    ASSERT_EQ(run.filesRead.size(), 1u);
    EXPECT_TRUE(fs::equivalent(run.filesRead.at(0), executableDirectory / name));
  }
  // Lies outside dir_, so it has to be removed here.
  fs::remove(executableDirectory / name);
}

// Cut at the NUL, the name would read a.cfg.
TEST_F(ConfigFiles, ANameWithANulInsideNamesNoFile) {
  write("a.cfg", "log-level /a info");
  // The length 7 keeps the NUL and the "b" in the name. Although optional, the name raises an
  // error instead of passing as a missing file.
  EXPECT_THROW(readConfigFile(run_, std::string("a.cfg\0b", 7), true), std::system_error);
  EXPECT_TRUE(run_.records.empty());
}

TEST_F(ConfigFiles, AnEmptyNameCannotBeMadeAbsolute) {
  // Optional does not help here either: the name fails while being made absolute, before there is
  // a file to look for.
  EXPECT_THROW(readConfigFile(run_, "", true), fs::filesystem_error);
}

}  // namespace
