// What others can do to a running writer from outside: put a FIFO where a
// log file was or is named, lower the process's file size limit, leave a
// rotating file's many allowed backups missing. None of it may stop, hang or
// kill the process, or cost what the backups that do not exist would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QuorvixLog.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include <future>
#include <string>
#include <thread>

#include "files/LogFile.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using namespace QuorvixLog;
using ::testing::HasSubstr;

// The children start the flusher thread after a fork.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

// Waits for the child at most the given time; a child that hangs is killed
// and counts as a failure. Returns the wait status.
int waitForChild(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "child " << child << " hung";
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status;
}

std::string describe(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// Runs body in a forked child; its result is the child's exit code.
pid_t forkChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  return child;
}

int logText(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const std::string& text) {
  return QX_LOG_Logger_Log(logger, level, text.data(), text.size());
}

std::string lastError() {
  const char* text = nullptr;
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(&text, &length);
  return std::string(text, length);
}

bool waitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (qxtest::readFile(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Someone renames a running writer's file and makes a FIFO of its name. The
// flusher's next round must not wait for a reader: the other file's lines
// still reach it by the flusher, and exit (whose hook writes out every file)
// returns. The child's exit code says which check failed.
TEST(HostileFolder, FifoInPlaceOfAnOpenFileStopsNothing) {
  qxtest::TempDir dir;
  const std::string a = dir.file("a.log");
  const std::string b = dir.file("b.log");
  const pid_t child = forkChild([&] {
    const std::string options = "log-auto-config-file false\nlog-file /a " + a + "\nlog-file /b " + b;
    if (QX_LOG_Init(options.data(), options.size()) != QX_LOG_RESULT_OK) return 10;
    QX_LOG_Logger* loggerA = nullptr;
    QX_LOG_Logger* loggerB = nullptr;
    if (QX_LOG_Logger_GetOrCreate("a", 1, &loggerA) != 0 || QX_LOG_Logger_GetOrCreate("b", 1, &loggerB) != 0) return 11;
    if (logText(loggerA, QX_LOG_LEVEL_WARNING, "a before") != 0) return 12;
    std::filesystem::rename(a, dir.file("a.old"));
    if (::mkfifo(a.c_str(), 0644) != 0) return 13;
    // Past the writer's identity check interval, buffered: for the flusher.
    std::this_thread::sleep_for(Files::LogFile::identityCheckInterval * 2);
    logText(loggerA, QX_LOG_LEVEL_INFO, "a after");
    logText(loggerB, QX_LOG_LEVEL_INFO, "b after");
    if (!waitForText(b, "b after", std::chrono::seconds(5))) return 14;
    // A warning to the FIFO's name is written nowhere, and the call returns.
    logText(loggerA, QX_LOG_LEVEL_WARNING, "a warning");
    logText(loggerB, QX_LOG_LEVEL_INFO, "b at exit");
    std::exit(0);
  });
  const int status = waitForChild(child, std::chrono::seconds(20));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_THAT(qxtest::readFile(dir.file("a.old")), HasSubstr("a before"));
  EXPECT_THAT(qxtest::readFile(b), HasSubstr("b at exit"));
  struct stat info {};
  ASSERT_EQ(::stat(a.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A configuration that names a FIFO (and, for contrast, a character device
// that users name on purpose). The FIFO is refused with code 1 and the message;
// initialisation must return, so it runs under a watchdog.
TEST(HostileFolder, ConfigurationNamingAFifoIsRefused) {
  qxtest::TempDir dir;
  const std::string fifo = dir.file("pipe.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::string file;
    int code;
  };
  const Case cases[] = {{fifo, QX_LOG_RESULT_ERROR}, {"/dev/null", QX_LOG_RESULT_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string options = "log-auto-config-file false\nlog-file " + c.file;
    auto init = std::async(std::launch::async, [&] {
      const int code = QX_LOG_Init(options.data(), options.size());
      return std::make_pair(code, lastError());
    });
    if (init.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      std::fprintf(stderr, "QX_LOG_Init hung on %s\n", c.file.c_str());
      std::_Exit(1);
    }
    const auto [code, message] = init.get();
    EXPECT_EQ(code, c.code) << message;
    if (c.code != QX_LOG_RESULT_OK) {
      EXPECT_EQ(message,
                "Failed opening file " + fifo + " for writing: it is neither a regular file nor a character device");
    } else {
      EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
    }
  }
}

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
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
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
    ADD_FAILURE() << "child did not stop: " << describe(status);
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
