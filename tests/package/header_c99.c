/* The public header in a strict C99 translation unit: its types, constants
 * and callback types are usable from C. */
#include <QuorvixLog.h>

static void onMessage(void* userData, const char* loggerName, int level, long long time,
                      unsigned long long threadId, const char* message, const char* formattedMessage) {
  (void)userData, (void)loggerName, (void)level, (void)time, (void)threadId, (void)message,
      (void)formattedMessage;
}

static void onTreeChange(void* userData, const char* name, size_t nameLength) {
  (void)userData, (void)name, (void)nameLength;
}

int main(void) {
  QX_LOG_LogLevel level = QX_LOG_LEVEL_OFF;
  QX_LOG_Logger* logger = NULL;
  QX_LOG_Sink* sink = NULL;
  QX_LOG_MessageCallback messageCallback = onMessage;
  QX_LOG_LoggerTreeCallback treeCallback = onTreeChange;
  (void)logger, (void)sink, (void)messageCallback, (void)treeCallback;
  if (QX_LOG_LogLevel_FromString(&level, "debug", 5) != QX_LOG_RESULT_OK) return 1;
  return level == QX_LOG_LEVEL_DEBUG && QX_LOG_VERSION_MAJOR == 2 ? 0 : 1;
}
