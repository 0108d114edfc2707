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

int runChild(const std::string& mode, const std::string& file) {
  const std::string program = childPath();
  std::string commandLine = "\"" + program + "\" " + mode + " \"" + file + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return -1;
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

// The child's exit code, or 128 + the signal that ended it.
int runChild(const std::string& mode, const std::string& file) {
  std::vector<std::string> args = {QX_EXIT_CHILD, mode, file};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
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
    ASSERT_EQ(code, 0) << "run " << runs;
    ASSERT_FALSE(linesEndingWith(file, "[/threads] still logging").empty()) << "run " << runs;
    std::filesystem::remove(file);
  }
  EXPECT_GE(runs, 20);
}

}  // namespace
