// A program that dies right after logging, run by the crash handler tests:
//   crash_child <how> <on|off> <folder> [prior]
// It logs 1,000 info lines to <folder>/out.log (logger /crash, with the
// important file <folder>/important.log), with log-crash-handler on or off,
// then dies the way <how> names. With prior, a handler of the program's own
// is installed for the signal before the library is initialised: it writes
// <folder>/prior.txt and lets the signal end the process.
// Exits 3 when the set-up fails and 4 when it outlives its death.
#include <QuorvixLog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <fcntl.h>
#  include <signal.h>
#  include <sys/mman.h>
#  include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "set-up failed: %s\n", what);
  std::_Exit(3);
}

#if defined(__clang__) || defined(__GNUC__)
#  define QX_CHILD_UNCHECKED __attribute__((noinline, no_sanitize("undefined")))
#else
#  define QX_CHILD_UNCHECKED
#endif

volatile int* volatile nowhere = nullptr;
volatile int numerator = 7;
volatile int zero = 0;
volatile bool deeper = true;

QX_CHILD_UNCHECKED void writeThroughNull() { *nowhere = 1; }

QX_CHILD_UNCHECKED int divideByZero() { return numerator / zero; }

QX_CHILD_UNCHECKED int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (!deeper) return frame[0];
  return recurse(depth + 1) + frame[0];
}

#ifndef _WIN32
std::string priorMarker;

void priorHandler(int number) {
  const int fd = ::open(priorMarker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    const char text[] = "prior handler ran";
    (void)!::write(fd, text, sizeof text - 1);
    ::close(fd);
  }
  ::signal(number, SIG_DFL);
  if (number != SIGSEGV && number != SIGFPE && number != SIGBUS) ::raise(number);
}

// Access beyond the end of a mapped file.
void touchBeyondEnd(const std::string& folder) {
  const std::string name = folder + "/empty.bin";
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) fail("open empty.bin");
  void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) fail("mmap");
  static_cast<volatile char*>(mapped)[0] = 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) fail("usage: crash_child <how> <on|off> <folder> [prior]");
  const std::string how = argv[1];
  const bool on = std::strcmp(argv[2], "on") == 0;
  const std::string folder = argv[3];
#ifdef _WIN32
  // No debugger started for the unhandled exception (Wine starts one).
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
#else
  if (argc > 4) {
    priorMarker = folder + "/prior.txt";
    const int number = how == "abort" ? SIGABRT : how == "fpe" ? SIGFPE : how == "bus" ? SIGBUS : SIGSEGV;
    ::signal(number, &priorHandler);
  }
#endif
  std::string options = "log-auto-config-file false\nlog-file /crash " + folder +
                        "/out.log\nlog-important-file /crash " + folder + "/important.log\n";
  if (on) options += "log-crash-handler on\n";
  if (QX_LOG_Init(options.data(), options.size()) != QX_LOG_RESULT_OK) fail("init");
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate("crash", 5, &logger) != QX_LOG_RESULT_OK) fail("logger");
  const char threadName[] = "crashing main";
  if (QX_LOG_SetCurrentThreadName(threadName, sizeof threadName - 1) != QX_LOG_RESULT_OK) fail("thread name");
  for (int i = 0; i < 1000; ++i) {
    const std::string line = "info line " + std::to_string(i);
    if (QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, line.data(), line.size()) != QX_LOG_RESULT_OK) fail("log");
  }

  if (how == "segv") writeThroughNull();
  if (how == "overflow") recurse(0);
  if (how == "abort") std::abort();
  if (how == "fpe") std::printf("%d\n", divideByZero());
  if (how == "terminate") throw std::runtime_error("the uncaught text");
#ifndef _WIN32
  if (how == "bus") touchBeyondEnd(folder);
  if (how == "term") ::kill(::getpid(), SIGTERM);
#endif
  std::this_thread::sleep_for(std::chrono::seconds(10));
  return 4;
}
