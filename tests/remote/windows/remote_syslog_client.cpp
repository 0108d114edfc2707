// A Windows client of the DLL, run under Wine by WineSyslog.cmake: logs
// count records "<prefix> <i>" to the syslog target, then deinitialises,
// which gives the sender its time to write them. Exit status 0 when every
// call succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QuorvixLog.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TARGET PREFIX COUNT\n", argv[0]);
    return 2;
  }
  const std::string target = argv[1];
  const std::string prefix = argv[2];
  const int count = std::atoi(argv[3]);
  const std::string options = "log-auto-config-file off";
  if (QX_LOG_Init(options.data(), options.size()) != QX_LOG_RESULT_OK) return 3;
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate("/wine", 5, &logger) != QX_LOG_RESULT_OK) return 4;
  const std::string thread = "wine-main";
  QX_LOG_SetCurrentThreadName(thread.data(), thread.size());
  if (QX_LOG_Logger_SetSyslogOutput(logger, target.data(), target.size(), "local1", 6, false) != QX_LOG_RESULT_OK) {
    const char* message = nullptr;
    size_t length = 0;
    QX_LOG_GetLastErrorMessage(&message, &length);
    std::fprintf(stderr, "SetSyslogOutput: %s\n", message);
    return 5;
  }
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    const std::string text = prefix + " " + std::to_string(i);
    if (QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_WARNING, text.data(), text.size()) != QX_LOG_RESULT_OK) ++failed;
  }
  QX_LOG_Logger_Free(logger);
  QX_LOG_Deinit();
  return failed == 0 ? 0 : 6;
}
