// The end of a process that still uses the library, in child processes
// (exit_child.cpp): an exit handler registered before initialisation, and
// exit() while threads log. The library's objects must outlive every call,
// and the output files must hold every line logged before the exit flush.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

#ifndef _WIN32
extern char** environ;
#endif

namespace {

#ifdef _WIN32
// Beside this test's own executable, as CTest runs both from the build tree.
std::string childPath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string own(path, length);
  return own.substr(0, own.find_last_of("\\/") + 1) + "exit_child.exe";
}

// Without inherited handles: under Wine a child that inherited the parent's
// handles and ended while its threads still ran was seen to leave the
// parent waiting for ever. Should the end of a child still go unreported,
// it counts as notReported after a generous wait.
constexpr int notReported = -2;
// The system could not start the child (startError says why).
constexpr int notStarted = -3;
DWORD startError = 0;

int runChild(const std::string& mode, const std::string& file) {
  const std::string program = childPath();
  std::string commandLine = "\"" + program + "\" " + mode + " \"" + file + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child)) {
    startError = GetLastError();
    return notStarted;
  }
  int code = notReported;
  DWORD status = 0;
  if (WaitForSingleObject(child.hProcess, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(child.hProcess, &status)) {
    code = static_cast<int>(status);
  } else {
    TerminateProcess(child.hProcess, 1);
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}
#else
constexpr int notReported = -2;  // never on Linux
constexpr int notStarted = -3;
int startError = 0;

// The child's exit code, or 128 + the signal that ended it.
int runChild(const std::string& mode, const std::string& file) {
  std::vector<std::string> args = {QX_EXIT_CHILD, mode, file};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  startError = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (startError != 0) return notStarted;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

TEST(ProcessExit, AnExitHandlerRegisteredBeforeInitialisationStillUsesTheLibrary) {
  TempDir dir;
  const std::string file = dir.file("exit.log");
  ASSERT_EQ(runChild("atexit", file), 0);
  // The exit flush wrote what main left in the buffer; the handler's own
  // lines came after it and reach the file all the same.
  for (const char* line : {"[/exit] from main", "[/exit] from the exit handler", "[/exit] exit handler done"}) {
    EXPECT_EQ(linesEndingWith(file, line).size(), 1u) << line << "\n" << readFile(file);
  }
}

// The line waits in the file's buffer when the process ends: the end of the
// process writes it out (on Windows with the other threads already killed).
TEST(ProcessExit, ABufferedLineReachesTheFileWithoutDeinit) {
  TempDir dir;
  const std::string file = dir.file("quiet.log");
  const int code = runChild("quiet", file);
  if (code == notReported) GTEST_SKIP() << "the system did not report the end of the child";
  ASSERT_EQ(code, 0);
  EXPECT_EQ(linesEndingWith(file, "[/quiet] the last quiet line").size(), 1u) << readFile(file);
}

TEST(ProcessExit, ExitWhileThreadsLogNeverCrashes) {
  // A few hundred runs, bounded in time: the fault showed in about one run in
  // ten.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  TempDir dir;
  int runs = 0;
  for (; runs < 300 && std::chrono::steady_clock::now() < deadline; ++runs) {
    const std::string file = dir.file("threads.log");
    const int code = runChild("threads", file);
    if (code == notReported) GTEST_SKIP() << "the system did not report the end of run " << runs;
    ASSERT_NE(code, notStarted) << "run " << runs << " did not start: error " << startError;
    ASSERT_EQ(code, 0) << "run " << runs << std::hex << ", exit code 0x" << static_cast<unsigned>(code);
    ASSERT_FALSE(linesEndingWith(file, "[/threads] still logging").empty()) << "run " << runs;
    std::filesystem::remove(file);
  }
  EXPECT_GE(runs, 20);
}

}  // namespace
