/* A first QuorvixLog client: initialises with options that read the
 * configuration file shipped beside this program, makes a small tree of
 * loggers, names the thread and gives /app a display name and a metadata
 * pair, sends them to the console, a rotating output file and an important
 * file, logs at several levels, and shuts down.
 *
 * Usage: qx_example OUTPUT_DIRECTORY */
#include <QuorvixLog.h>
#include <stdio.h>
#include <string.h>

static int failed(const char* what, int code) {
  const char* message = NULL;
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(&message, &length);
  fprintf(stderr, "qx_example: %s failed with code %d: %.*s\n", what, code, (int)length, message);
  return 1;
}

static void logText(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const char* text) {
  QX_LOG_Logger_Log(logger, level, text, strlen(text));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  const char* outputDirectory = argv[1];

  /* "{EXE_DIR}/" stands for the directory of this program. */
  const char* options = "log-config-file {EXE_DIR}/qx_example.cfg";
  int code = QX_LOG_Init(options, strlen(options));
  if (code != QX_LOG_RESULT_OK) return failed("QX_LOG_Init", code);

  /* /app and its children; "app/net" makes nothing new on the way. */
  QX_LOG_Logger* app = NULL;
  QX_LOG_Logger* net = NULL;
  QX_LOG_Logger* db = NULL;
  if ((code = QX_LOG_Logger_GetOrCreate("app", 3, &app)) != QX_LOG_RESULT_OK) return failed("GetOrCreate app", code);
  if ((code = QX_LOG_Logger_GetOrCreate("app/net", 7, &net)) != QX_LOG_RESULT_OK) return failed("GetOrCreate net", code);
  if ((code = QX_LOG_Logger_CreateSubLogger(app, "db", 2, &db)) != QX_LOG_RESULT_OK) return failed("CreateSubLogger db", code);

  /* Metadata: each call logs a meta record at once and is repeated at the top
   * of every output file opened later, so app.log starts with all three. */
  const char* threadName = "main";
  const char* displayName = "Example application";
  const char* key = "build";
  const char* value = "example 1.0";
  if ((code = QX_LOG_SetCurrentThreadName(threadName, strlen(threadName))) != QX_LOG_RESULT_OK)
    return failed("SetCurrentThreadName", code);
  if ((code = QX_LOG_Logger_SetDisplayName(app, displayName, strlen(displayName))) != QX_LOG_RESULT_OK)
    return failed("SetDisplayName", code);
  if ((code = QX_LOG_Logger_SetUserMetadata(app, key, strlen(key), value, strlen(value))) != QX_LOG_RESULT_OK)
    return failed("SetUserMetadata", code);

  /* Files set on /app are inherited by /app/net and /app/db. */
  char appLog[4096];
  char importantLog[4096];
  snprintf(appLog, sizeof appLog, "%s/app.log", outputDirectory);
  snprintf(importantLog, sizeof importantLog, "%s/important.log", outputDirectory);
  code = QX_LOG_Logger_SetRotatingOutputFilename(app, appLog, strlen(appLog), 64 * 1024, 3, false, false);
  if (code != QX_LOG_RESULT_OK) return failed("SetRotatingOutputFilename", code);
  code = QX_LOG_Logger_SetImportantOutputFilename(app, importantLog, strlen(importantLog), false);
  if (code != QX_LOG_RESULT_OK) return failed("SetImportantOutputFilename", code);

  logText(app, QX_LOG_LEVEL_INFO, "starting up");
  logText(app, QX_LOG_LEVEL_DEBUG, "debug lines pass: the configuration file set /app to debug");
  logText(net, QX_LOG_LEVEL_DEBUG, "not written: /app/net is at info");
  logText(net, QX_LOG_LEVEL_INFO, "connected");
  logText(net, QX_LOG_LEVEL_WARNING, "slow answer; warnings also reach the important file");
  logText(db, QX_LOG_LEVEL_ERROR, "query failed");

  bool verbose = true;
  QX_LOG_Logger_ShouldLog(db, QX_LOG_LEVEL_VERBOSE, &verbose);
  printf("verbose lines on /app/db would be %s\n", verbose ? "written" : "dropped");

  QX_LOG_Logger_Free(db);
  QX_LOG_Logger_Free(net);
  QX_LOG_Logger_Free(app);
  if ((code = QX_LOG_Deinit()) != QX_LOG_RESULT_OK) return failed("QX_LOG_Deinit", code);

  printf("log files written:\n  %s\n  %s\n", appLog, importantLog);
  return 0;
}
