// log-crash-handler on Windows (under Wine as far as Wine goes): an access
// violation in a child (crash_child.cpp) leaves every line and the record in
// the file and the child's exit code as without the handler; the filter the
// program had is put back by the last Deinit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// Beside this test's own executable, as CTest runs both from the build tree.
std::string childPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own(path, length);
  return own.substr(0, own.find_last_of("\\/") + 1) + "crash_child.exe";
}

constexpr DWORD notEnded = 0xFFFFFFFF;

// The child's exit code; a child that has not ended after 30 s is ended.
DWORD runChild(const std::string& how, const std::string& onOff, const std::string& folder) {
  const std::string program = childPath();
  std::string commandLine = "\"" + program + "\" " + how + " " + onOff + " \"" + folder + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child))
    return notEnded;
  DWORD code = notEnded;
  if (WaitForSingleObject(child.hProcess, 30000) != WAIT_OBJECT_0 || !GetExitCodeProcess(child.hProcess, &code)) {
    TerminateProcess(child.hProcess, 1);
    code = notEnded;
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}

TEST(CrashHandler, AnAccessViolationLeavesEveryLineAndTheRecord) {
  TempDir off;
  TempDir on;
  const DWORD without = runChild("segv", "off", off.path().string());
  const DWORD with = runChild("segv", "on", on.path().string());
  ASSERT_NE(without, notEnded);
  EXPECT_EQ(with, without) << "the process ends as it would have";
  EXPECT_EQ(with, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
  EXPECT_EQ(readFile(off.file("out.log")).find("Fatal event: "), std::string::npos);

  const std::vector<std::string> lines = readLines(on.file("out.log"));
  ASSERT_GE(lines.size(), 1001u) << readFile(on.file("out.log"));
  for (std::size_t i = 0; i < 1000; ++i) {
    const std::string ending = "] [/crash] info line " + std::to_string(i);
    const std::string& line = lines[lines.size() - 1001 + i];
    ASSERT_EQ(line.substr(line.size() - std::min(line.size(), ending.size())), ending) << "line " << i;
  }
  const std::string& record = lines.back();
  EXPECT_EQ(record.rfind("[Critical] ", 0), 0u) << record;
  EXPECT_NE(record.find("] [] Fatal event: exception 0xc0000005 (EXCEPTION_ACCESS_VIOLATION) at 0x"), std::string::npos)
      << record;
  EXPECT_NE(record.find(", writing address 0x0; thread "), std::string::npos) << record;
  EXPECT_NE(record.find(" \"crashing main\"; stack:\n  #0 0x"), std::string::npos) << record;
  EXPECT_NE(record.find("crash_child.exe+0x"), std::string::npos) << record;
  const std::vector<std::string> important = readLines(on.file("important.log"));
  ASSERT_FALSE(important.empty());
  EXPECT_EQ(important.back(), record);
}

LONG WINAPI programFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

LPTOP_LEVEL_EXCEPTION_FILTER currentFilter() {
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(current);
  return current;
}

TEST(CrashHandler, InstallsOnceAndTheLastDeinitPutsTheProgramsFilterBack) {
  SetUnhandledExceptionFilter(&programFilter);
  ASSERT_EQ(init("log-auto-config-file false\nlog-crash-handler on"), QX_LOG_RESULT_OK) << lastError();
  ASSERT_EQ(init("log-auto-config-file false\nlog-crash-handler on"), QX_LOG_RESULT_OK) << lastError();
  EXPECT_NE(currentFilter(), &programFilter);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_NE(currentFilter(), &programFilter);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  // Installed twice, the second would have kept the first as the previous one.
  EXPECT_EQ(currentFilter(), &programFilter);
}

}  // namespace
