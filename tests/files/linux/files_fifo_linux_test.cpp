// A FIFO where a log file was or is named, by someone with write access to
// the log folder: the writer must neither wait for a reader nor stop the
// other files or the process's exit. A client of the shared library, so that
// the exit hook is the library's own. Bounded by watchdogs: a hang is the
// fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QuorvixLog.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using ::testing::HasSubstr;

// The child starts the flusher thread after a fork.
extern "C" const char* __tsan_default_options();
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }

namespace {

using qxtest::forkChild;
using qxtest::waitForChild;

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
    const std::string options = "log-auto-config-file false";
    if (QX_LOG_Init(options.data(), options.size()) != QX_LOG_RESULT_OK) return 10;
    QX_LOG_Logger* loggerA = nullptr;
    QX_LOG_Logger* loggerB = nullptr;
    if (QX_LOG_Logger_GetOrCreate("a", 1, &loggerA) != 0 || QX_LOG_Logger_GetOrCreate("b", 1, &loggerB) != 0) return 11;
    if (QX_LOG_Logger_SetOutputFilename(loggerA, a.data(), a.size(), false) != 0 ||
        QX_LOG_Logger_SetOutputFilename(loggerB, b.data(), b.size(), false) != 0)
      return 11;
    if (logText(loggerA, QX_LOG_LEVEL_WARNING, "a before") != 0) return 12;
    std::filesystem::rename(a, dir.file("a.old"));
    if (::mkfifo(a.c_str(), 0644) != 0) return 13;
    // Past the writer's identity check interval (250 ms), buffered: for the
    // flusher.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    logText(loggerA, QX_LOG_LEVEL_INFO, "a after");
    logText(loggerB, QX_LOG_LEVEL_INFO, "b after");
    if (!waitForText(b, "b after", std::chrono::seconds(5))) return 14;
    // A warning to the FIFO's name is written nowhere, and the call returns.
    logText(loggerA, QX_LOG_LEVEL_WARNING, "a warning");
    logText(loggerB, QX_LOG_LEVEL_INFO, "b at exit");  // buffered: the exit hook writes it
    std::exit(0);
  });
  const int status = waitForChild(child, std::chrono::seconds(20));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << qxtest::describeStatus(status);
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

}  // namespace
