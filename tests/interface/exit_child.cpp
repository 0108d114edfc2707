// A client whose process ends while it still uses the library. Run by
// interface_process_exit_test; exits 0 when every call it made at the end
// worked, 3 when one failed, and crashes or aborts on the faults it exists for.
//   exit_child atexit <log file>   an exit handler registered before the
//                                  library is initialised logs, configures
//                                  and creates loggers
//   exit_child threads <log file>  exit() while four threads log
#include <QuorvixLog.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

QX_LOG_Logger* exitLogger = nullptr;
std::atomic<int> failures{0};

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

int logLine(QX_LOG_Logger* logger, const char* text) {
  return QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, text, std::strlen(text));
}

std::string lastError() {
  const char* text = nullptr;
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(&text, &length);
  return std::string(text, length);
}

// Runs after the library's own function-local statics would have been
// destroyed: they were made after this handler was registered.
void atExitHandler() {
  check(logLine(exitLogger, "from the exit handler") == QX_LOG_RESULT_OK, "log");
  const std::string options = "log-level /exit/late debug";
  check(QX_LOG_Configure(options.data(), options.size()) == QX_LOG_RESULT_OK, "configure");
  QX_LOG_Logger* late = nullptr;
  check(QX_LOG_Logger_GetOrCreate("exit/late", 9, &late) == QX_LOG_RESULT_OK, "create");
  QX_LOG_LogLevel level = 0;
  check(QX_LOG_Logger_GetLogLevel(late, &level) == QX_LOG_RESULT_OK && level == QX_LOG_LEVEL_DEBUG, "level");
  check(QX_LOG_Logger_SetDisplayName(late, "late", 4) == QX_LOG_RESULT_OK, "display name");
  QX_LOG_Logger* duplicate = nullptr;
  check(QX_LOG_Logger_Create("exit/late", 9, &duplicate) == QX_LOG_RESULT_NAME_COLLISION, "collision");
  check(lastError() == "A logger with the name \"/exit/late\" already exists", "last error");
  check(QX_LOG_Logger_Free(late) == QX_LOG_RESULT_OK, "free");
  check(logLine(exitLogger, "exit handler done") == QX_LOG_RESULT_OK, "log again");
  check(QX_LOG_Logger_Free(exitLogger) == QX_LOG_RESULT_OK, "free the handle");
  check(QX_LOG_Deinit() == QX_LOG_RESULT_OK, "deinit");
  if (failures != 0) std::_Exit(3);
}

QX_LOG_Logger* fileLogger(const char* name, const char* file) {
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate(name, std::strlen(name), &logger) != QX_LOG_RESULT_OK ||
      QX_LOG_Logger_SetOutputFilename(logger, file, std::strlen(file), false) != QX_LOG_RESULT_OK) {
    std::fprintf(stderr, "setup failed: %s\n", lastError().c_str());
    std::_Exit(3);
  }
  return logger;
}

int initialise() {
  const char options[] = "log-auto-config-file false";
  return QX_LOG_Init(options, sizeof options - 1);
}

int atExitMode(const char* file) {
  std::atexit(atExitHandler);
  if (initialise() != QX_LOG_RESULT_OK) return 3;
  exitLogger = fileLogger("exit", file);
  // Not flushed here: the exit flush must write it.
  return logLine(exitLogger, "from main") == QX_LOG_RESULT_OK ? 0 : 3;
}

void countRecord(void* userData, const char*, int, long long, unsigned long long, const char*, const char*) {
  static_cast<std::atomic<long>*>(userData)->fetch_add(1);
}

// Each thread logs to a shared file and a callback, and makes and frees a
// logger of its own, until the process is gone.
void logForever(QX_LOG_Logger* logger, int index) {
  const std::string own = "threads/" + std::to_string(index);
  while (true) {
    logLine(logger, "still logging");
    QX_LOG_Logger* child = nullptr;
    if (QX_LOG_Logger_GetOrCreate(own.data(), own.size(), &child) == QX_LOG_RESULT_OK) {
      logLine(child, "from a short-lived logger");
      QX_LOG_Logger_SetUserMetadata(child, "k", 1, "v", 1);
      QX_LOG_Logger_Free(child);
    }
  }
}

int threadsMode(const char* file) {
  if (initialise() != QX_LOG_RESULT_OK) return 3;
  QX_LOG_Logger* logger = fileLogger("threads", file);
  static std::atomic<long> records{0};
  if (QX_LOG_Logger_SetMessageCallback(logger, &countRecord, &records, nullptr, false) != QX_LOG_RESULT_OK) return 3;
  for (int i = 0; i < 4; ++i) std::thread(logForever, logger, i).detach();
  while (records.load() < 200) std::this_thread::yield();
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "atexit") == 0) return atExitMode(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "threads") == 0) return threadsMode(argv[2]);
  std::fprintf(stderr, "usage: exit_child atexit|threads <log file>\n");
  return 2;
}
