// The file "{EXE_DIR}/QuorvixLog.cfg" read by initialisation. The parent cases
// copy this test program into a temporary directory next to a file they write,
// and run one child case there. The child cases are disabled, and do nothing
// when run directly.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

// Left in the arguments by the test framework, which ignores flags it does not
// know.
constexpr const char* childMarker = "--qx-auto-config-child";

bool runningAsChild() {
  for (const std::string& argument : ::testing::internal::GetArgvs()) {
    if (argument == childMarker) return true;
  }
  return false;
}

// A child leaves this file beside itself, so that a parent can tell a run
// child from a filter that matched nothing.
constexpr const char* childRanFile = "child-ran";

void markChildRan() {
  const fs::path self = fs::absolute(::testing::internal::GetArgvs().at(0));
  std::ofstream(self.parent_path() / childRanFile) << "ran";
}

// Copies this program (and a library file beside it, for systems that look
// for it there) into dir and runs only the named child case; its exit status.
int runChildBeside(const TempDir& dir, const std::string& childCase) {
  const fs::path self = fs::absolute(::testing::internal::GetArgvs().at(0));
  const fs::path copy = dir.path() / self.filename();
  fs::copy_file(self, copy);
  for (const auto& entry : fs::directory_iterator(self.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("QuorvixLog.dll", 0) == 0 || name.rfind("libQuorvixLog.dll", 0) == 0) {
      fs::copy_file(entry.path(), dir.path() / name);
    }
  }
  const std::string command = "\"" + copy.string() + "\" " + childMarker +
                              " --gtest_also_run_disabled_tests --gtest_filter=DISABLED_AutoConfigChild." + childCase;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(fs::exists(dir.path() / childRanFile)) << command;
  return status;
}

void writeConfig(const TempDir& dir, const std::string& text) {
  std::ofstream(dir.file("QuorvixLog.cfg"), std::ios::binary) << text;
}

TEST(AutoConfig, TheFileBesideTheExecutableIsReadAndCanSetEnforcement) {
  if (runningAsChild()) GTEST_SKIP();
  TempDir dir;
  writeConfig(dir, "log-level /auto debug\nlog-enforce-init true\n");
  EXPECT_EQ(runChildBeside(dir, "ReadsTheFile"), 0);
}

TEST(AutoConfig, TheOptionsCanTurnTheFileOff) {
  if (runningAsChild()) GTEST_SKIP();
  TempDir dir;
  writeConfig(dir, "log-level /auto debug\nlog-enforce-init true\n");
  EXPECT_EQ(runChildBeside(dir, "FileTurnedOff"), 0);
}

TEST(AutoConfig, AnInvalidFileFailsTheInitialisation) {
  if (runningAsChild()) GTEST_SKIP();
  TempDir dir;
  writeConfig(dir, "log-level /auto loud\n");
  EXPECT_EQ(runChildBeside(dir, "InvalidFile"), 0);
}

TEST(DISABLED_AutoConfigChild, ReadsTheFile) {
  if (!runningAsChild()) GTEST_SKIP();
  markChildRan();
  ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK) << lastError();
  QX_LOG_Logger* logger = getOrCreate("auto");
  EXPECT_EQ(levelOf(logger), QX_LOG_LEVEL_DEBUG);
  ASSERT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Get("auto", 4, &logger), QX_LOG_RESULT_NOT_INITIALIZED);
  // A later configuration without the option switches enforcement off.
  ASSERT_EQ(configure("log-level /x info"), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Get("auto", 4, &logger), QX_LOG_RESULT_OK);
}

TEST(DISABLED_AutoConfigChild, FileTurnedOff) {
  if (!runningAsChild()) GTEST_SKIP();
  markChildRan();
  ASSERT_EQ(init("log-auto-config-file off"), QX_LOG_RESULT_OK) << lastError();
  QX_LOG_Logger* logger = getOrCreate("auto");
  EXPECT_EQ(levelOf(logger), QX_LOG_LEVEL_INFO);
  ASSERT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Get("auto", 4, &logger), QX_LOG_RESULT_OK);
}

TEST(DISABLED_AutoConfigChild, InvalidFile) {
  if (!runningAsChild()) GTEST_SKIP();
  markChildRan();
  EXPECT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
}

}  // namespace
