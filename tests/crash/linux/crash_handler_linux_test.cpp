// log-crash-handler on Linux. Each death runs in a child (crash_child.cpp),
// once with the handler off and once on: with it on the log file holds every
// line logged before and then one critical record naming the cause with a
// stack, and the child ends exactly as it did with the handler off. The
// installation itself (over which dispositions, what Deinit puts back) is
// checked in this process.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

extern char** environ;

namespace {

#if defined(__has_feature)
#  define QX_TEST_HAS_FEATURE(feature) __has_feature(feature)
#else
#  define QX_TEST_HAS_FEATURE(feature) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || QX_TEST_HAS_FEATURE(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
// The sanitizers report a deadly signal and end the process themselves (with
// the handler off as well): the child then ends as without, not by the signal.
#if defined(__SANITIZE_THREAD__) || QX_TEST_HAS_FEATURE(thread_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = underAddressSanitizer;
#endif

struct ChildEnd {
  int status = -1;  // as waitpid gives it; -1 when the child could not run or hung
  std::chrono::milliseconds took{0};
};

// Runs the child and waits for it at most 30 s; a child that hangs is killed.
ChildEnd runChild(std::vector<std::string> args, const char* program = QX_CRASH_CHILD) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ChildEnd end;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return end;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  end.status = status;
  end.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return end;
}

std::string describe(int status) {
  if (status == -1) return "did not run or hung";
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

bool isCrashRecord(const std::string& line) {
  return line.rfind("[Critical] ", 0) == 0 && line.find("] [] Fatal event: ") != std::string::npos;
}

std::size_t crashRecords(const std::string& file) {
  const auto lines = readLines(file);
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), isCrashRecord));
}

// The 1,000 info lines in order, right before the last line, which is returned.
std::string checkLinesThenRecord(const std::string& file) {
  const std::vector<std::string> lines = readLines(file);
  const auto firstInfo = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("] [/crash] info line 0") != std::string::npos && line.back() == '0';
  });
  EXPECT_NE(firstInfo, lines.end()) << readFile(file);
  if (firstInfo == lines.end()) return {};
  const std::size_t start = static_cast<std::size_t>(firstInfo - lines.begin());
  EXPECT_EQ(lines.size(), start + 1001) << "1,000 info lines and the record";
  for (std::size_t i = 0; i < 1000 && start + i < lines.size(); ++i) {
    const std::string ending = "] [/crash] info line " + std::to_string(i);
    const std::string& line = lines[start + i];
    if (line.size() < ending.size() || line.compare(line.size() - ending.size(), ending.size(), ending) != 0) {
      ADD_FAILURE() << "line " << i << " is " << line;
      return {};
    }
  }
  return lines.back();
}

struct Death {
  const char* how;
  int signal;
  const char* cause;  // the record's text from "Fatal event: " on
};

std::ostream& operator<<(std::ostream& out, const Death& death) { return out << death.how; }

class CrashHandlerDeath : public testing::TestWithParam<Death> {};

TEST_P(CrashHandlerDeath, LeavesEveryLineAndTheRecordAndEndsAsWithout) {
  const Death& death = GetParam();
  if (underAddressSanitizer && std::string(death.how) == "overflow")
    GTEST_SKIP() << "AddressSanitizer handles stack overflows itself";
  TempDir off;
  TempDir on;
  const ChildEnd without = runChild({death.how, "off", off.path().string()});
  const ChildEnd with = runChild({death.how, "on", on.path().string()});
  ASSERT_NE(without.status, -1);
  EXPECT_EQ(describe(with.status), describe(without.status));
  if (!underSanitizer) {
    EXPECT_TRUE(WIFSIGNALED(with.status) && WTERMSIG(with.status) == death.signal) << describe(with.status);
  }
  EXPECT_EQ(crashRecords(off.file("out.log")), 0u) << "the handler is off by default";

  const std::string record = checkLinesThenRecord(on.file("out.log"));
  ASSERT_TRUE(isCrashRecord(record)) << record;
  EXPECT_NE(record.find(std::string("Fatal event: ") + death.cause), std::string::npos) << record;
  // The thread by its id, the one the line shows, and by the name it was given.
  std::smatch thread;
  ASSERT_TRUE(std::regex_search(record, thread,
                                std::regex(R"(^\[Critical\] \[[^\]]+\] \[\d+:(\d+)\] \[\] Fatal event: [^\n]*; )"
                                           R"(thread (\d+) "crashing main"; stack:\n  #0 0x)")))
      << record;
  EXPECT_EQ(thread[1], thread[2]);
  EXPECT_NE(record.find("crash_child+0x"), std::string::npos) << "a frame in the program itself\n" << record;
  EXPECT_EQ(crashRecords(on.file("out.log")), 1u);
  const std::vector<std::string> important = readLines(on.file("important.log"));
  ASSERT_FALSE(important.empty());
  EXPECT_EQ(important.back(), record) << "the important file has the record too";
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, CrashHandlerDeath,
    testing::Values(Death{"segv", SIGSEGV, "SIGSEGV (11), si_code 1 (SEGV_MAPERR), fault address 0x0;"},
                    Death{"overflow", SIGSEGV, "SIGSEGV (11), si_code "},
                    Death{"abort", SIGABRT, "SIGABRT (6), si_code -6 (SI_TKILL), sent by process "},
                    Death{"fpe", SIGFPE, "SIGFPE (8), si_code 1 (FPE_INTDIV), fault address 0x"},
                    Death{"bus", SIGBUS, "SIGBUS (7), si_code 2 (BUS_ADRERR), fault address 0x"},
                    Death{"terminate", SIGABRT, "std::terminate, uncaught exception: the uncaught text;"},
                    Death{"term", SIGTERM, "SIGTERM (15), si_code 0 (SI_USER), sent by process "}),
    [](const testing::TestParamInfo<Death>& param) { return std::string(param.param.how); });

// The program's handler, installed before initialisation, still runs after
// the record, and the child ends as that handler has it end.
class CrashHandlerPrior : public testing::TestWithParam<Death> {};

TEST_P(CrashHandlerPrior, TheProgramsOwnHandlerRunsAfterTheRecord) {
  const Death& death = GetParam();
  TempDir off;
  TempDir on;
  const ChildEnd without = runChild({death.how, "off", off.path().string(), "prior"});
  const ChildEnd with = runChild({death.how, "on", on.path().string(), "prior"});
  EXPECT_EQ(describe(with.status), describe(without.status));
  EXPECT_TRUE(WIFSIGNALED(with.status) && WTERMSIG(with.status) == death.signal) << describe(with.status);
  EXPECT_EQ(readFile(off.file("prior.txt")), "prior handler ran");
  EXPECT_EQ(readFile(on.file("prior.txt")), "prior handler ran");
  const std::string record = checkLinesThenRecord(on.file("out.log"));
  EXPECT_NE(record.find(std::string("Fatal event: ") + death.cause), std::string::npos) << record;
}

INSTANTIATE_TEST_SUITE_P(Deaths, CrashHandlerPrior,
                         testing::Values(Death{"segv", SIGSEGV, "SIGSEGV (11)"},
                                         Death{"abort", SIGABRT, "SIGABRT (6)"}),
                         [](const testing::TestParamInfo<Death>& param) { return std::string(param.param.how); });

// Another thread holds a file's lock when the process dies: the handler
// waits for it a bounded time, then writes the file's whole lines anyway.
TEST(CrashHandler, AFileWhoseLockIsHeldIsWrittenAfterABoundedWait) {
  TempDir dir;
  const ChildEnd end = runChild({dir.path().string()}, QX_CRASH_LOCKED_CHILD);
  ASSERT_NE(end.status, -1) << "the child hung";
  EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGABRT) << describe(end.status);
  EXPECT_GE(end.took.count(), 450) << "the lock was waited for";
  EXPECT_LT(end.took.count(), 10000);
  const std::vector<std::string> lines = readLines(dir.file("held.log"));
  ASSERT_EQ(lines.size(), 3u) << readFile(dir.file("held.log"));
  EXPECT_EQ(lines[0], "line one");
  EXPECT_EQ(lines[1], "line two");
  EXPECT_TRUE(isCrashRecord(lines[2])) << lines[2];
  EXPECT_NE(lines[2].find("SIGABRT (6)"), std::string::npos);
  // A file whose lock was free got its lines and the record too.
  const std::vector<std::string> free = readLines(dir.file("free.log"));
  ASSERT_EQ(free.size(), 2u) << readFile(dir.file("free.log"));
  EXPECT_EQ(free[0], "a free line");
  EXPECT_EQ(free[1], lines[2]);
}

// In this process: what is installed over what, and what Deinit puts back.
void programHandler(int) {}
void laterProgramHandler(int) {}

struct sigaction dispositionOf(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current;
}

bool handledBy(int number, void (*handler)(int)) {
  const struct sigaction current = dispositionOf(number);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == handler;
}

// The same handler (a sanitizer may have installed its own before the test).
bool sameDisposition(const struct sigaction& a, const struct sigaction& b) {
  const bool info = (a.sa_flags & SA_SIGINFO) != 0;
  if (info != ((b.sa_flags & SA_SIGINFO) != 0)) return false;
  return info ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

bool alternateStackEnabled() {
  stack_t current{};
  sigaltstack(nullptr, &current);
  return (current.ss_flags & SS_DISABLE) == 0;
}

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

TEST(CrashHandler, InstallsOnceOverDefaultsAndTheLastDeinitPutsEverythingBack) {
  signal(SIGSEGV, &programHandler);
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, &programHandler);
  signal(SIGTRAP, SIG_IGN);
  const std::terminate_handler terminateBefore = std::get_terminate();
  std::vector<struct sigaction> before;
  for (int number : fatalSignals) before.push_back(dispositionOf(number));
  const bool stackBefore = alternateStackEnabled();

  ASSERT_EQ(init("log-auto-config-file false\nlog-crash-handler on"), QX_LOG_RESULT_OK) << lastError();
  ASSERT_EQ(init("log-auto-config-file false\nlog-crash-handler on"), QX_LOG_RESULT_OK) << lastError();
  ASSERT_EQ(configure("log-level debug"), QX_LOG_RESULT_OK) << "without the option nothing changes";
  for (int number : fatalSignals) {
    if (number == SIGTRAP) continue;  // ignored above
    const struct sigaction current = dispositionOf(number);
    EXPECT_TRUE((current.sa_flags & SA_SIGINFO) && (current.sa_flags & SA_ONSTACK)) << number;
  }
  EXPECT_TRUE(dispositionOf(SIGTERM).sa_flags & SA_SIGINFO) << "the default action is replaced";
  EXPECT_TRUE(dispositionOf(SIGQUIT).sa_flags & SA_SIGINFO);
  EXPECT_TRUE(handledBy(SIGINT, SIG_IGN)) << "an ignored request stays ignored";
  EXPECT_TRUE(handledBy(SIGHUP, &programHandler)) << "a handled request stays the program's";
  EXPECT_TRUE(handledBy(SIGTRAP, SIG_IGN)) << "an ignored signal is not caught: raising it reports no crash";
  EXPECT_NE(std::get_terminate(), terminateBefore);
  EXPECT_TRUE(alternateStackEnabled());

  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  EXPECT_TRUE(dispositionOf(SIGSEGV).sa_flags & SA_SIGINFO) << "still initialised once";
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  // Installed twice, the second would have kept the first as the previous one.
  EXPECT_TRUE(handledBy(SIGSEGV, &programHandler));
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(sameDisposition(dispositionOf(fatalSignals[i]), before[i])) << fatalSignals[i];
  for (int number : {SIGTERM, SIGQUIT}) EXPECT_TRUE(handledBy(number, SIG_DFL)) << number;
  EXPECT_TRUE(handledBy(SIGINT, SIG_IGN));
  EXPECT_TRUE(handledBy(SIGHUP, &programHandler));
  EXPECT_EQ(std::get_terminate(), terminateBefore);
  EXPECT_EQ(alternateStackEnabled(), stackBefore);
}

TEST(CrashHandler, OffByDefaultAndTurnedOffByTheOption) {
  const struct sigaction segvBefore = dispositionOf(SIGSEGV);
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  EXPECT_TRUE(sameDisposition(dispositionOf(SIGSEGV), segvBefore));
  EXPECT_TRUE(handledBy(SIGTERM, SIG_DFL));
  ASSERT_EQ(configure("log-crash-handler"), QX_LOG_RESULT_OK) << "the name alone means on";
  EXPECT_FALSE(sameDisposition(dispositionOf(SIGSEGV), segvBefore));
  // A handler the program sets after ours stays the program's.
  signal(SIGTERM, &laterProgramHandler);
  ASSERT_EQ(configure("log-crash-handler off"), QX_LOG_RESULT_OK);
  EXPECT_TRUE(sameDisposition(dispositionOf(SIGSEGV), segvBefore));
  EXPECT_TRUE(handledBy(SIGTERM, &laterProgramHandler));
  EXPECT_EQ(configure("log-crash-handler maybe"), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(lastError(), "Invalid boolean literal");
  EXPECT_TRUE(sameDisposition(dispositionOf(SIGSEGV), segvBefore));
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
}

}  // namespace
