// What others can do to a running writer from outside: lower the process's
// file size limit, leave a rotating file's many allowed backups missing.
// Neither may end the process or cost what the backups that do not exist
// would. (A FIFO in a log file's place: files_fifo_linux_test.cpp.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "files/LogFile.h"
#include "support/ChildProcess.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog;
using ::testing::HasSubstr;

// The children start the flusher thread after a fork.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

using qxtest::forkChild;
using qxtest::waitForChild;

// Under a file size limit with SIGXFSZ at its default action (which ends the
// process), the writer stops at the limit and reports it as a full disk;
// once the limit is raised it writes again, starting at a line boundary.
TEST(HostileLimits, FileSizeLimitNeverEndsTheProcess) {
  qxtest::TempDir dir;
  const std::string path = dir.file("limited.log");
  constexpr rlim_t limit = 4096;
  const pid_t child = forkChild([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    struct rlimit original {};
    ::getrlimit(RLIMIT_FSIZE, &original);
    struct rlimit lowered = original;
    lowered.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) return 10;
    int failures = 0;
    {
      Files::LogFile file(path, path, std::nullopt, nullptr);
      const std::string line = std::string(98, 'x') + "\r\n";
      for (int i = 0; i < 60; ++i) {
        try {
          file.append(line, true);
        } catch (const std::exception& failure) {
          if (std::string(failure.what()).find("File too large") == std::string::npos) return 11;
          ++failures;
        }
      }
      if (failures == 0) return 12;
      if (std::filesystem::file_size(path) != limit) return 13;
      if (::setrlimit(RLIMIT_FSIZE, &original) != 0) return 14;
      try {
        file.append("after raising\r\n", true);
      } catch (const std::exception&) {
        return 15;
      }
    }
    return 0;
  });
  const int status = waitForChild(child, std::chrono::seconds(30));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << qxtest::describeStatus(status);
  const std::vector<std::string> lines = qxtest::readLines(path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "after raising");
  EXPECT_EQ(lines.size(), limit / 100 + 2);  // whole lines, the cut one, the last
}

// The system calls the calling thread makes in body, counted by tracing a
// forked child that runs setup and then body; -1 where tracing is refused.
long systemCallsOf(const std::function<void()>& setup, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    setup();
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(77);
    ::raise(SIGSTOP);
    body();
    ::syscall(SYS_exit_group, 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return -1;
    ADD_FAILURE() << "child did not stop: " << qxtest::describeStatus(status);
    return 0;
  }
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
  long stops = 0;
  while (true) {
    if (::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) != 0) break;
    if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80)) ++stops;
  }
  // Each call stops on entry and on return; exit_group only on entry.
  return (stops + 1) / 2;
}

// A rotation's cost follows the backups that exist, not the number allowed:
// with the largest count allowed and none there yet, it costs what it costs
// with three allowed.
TEST(HostileLimits, RotationCostDoesNotGrowWithTheAllowedBackups) {
  auto rotationCalls = [](std::uint64_t maxFiles) {
    qxtest::TempDir dir;
    const std::string path = dir.file("r.log");
    std::unique_ptr<Files::LogFile> file;
    const long calls = systemCallsOf(
        [&] {
          file = std::make_unique<Files::LogFile>(path, path, Rotation{100, maxFiles, false}, nullptr);
          file->append(std::string(60, 'a') + "\r\n", true);
        },
        [&] { file->append(std::string(60, 'b') + "\r\n", true); });
    EXPECT_TRUE(calls < 0 || std::filesystem::exists(dir.file("r.1.log"))) << maxFiles;
    return calls;
  };
  const long few = rotationCalls(3);
  const long many = rotationCalls(200000);
  if (few < 0) GTEST_SKIP() << "tracing a child is not allowed here";
  std::printf("system calls of one rotation: %ld with 3 backups allowed, %ld with 200000\n", few, many);
  EXPECT_GT(few, 0);
  // A little room for a wait on the file's lock, should the flusher hold it.
  EXPECT_LE(many, few + 8);
}

}  // namespace
