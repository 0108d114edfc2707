/* Prints the level table through the library's exports. */
#include <QuorvixLog.h>
#include <stdio.h>

int main(void) {
  static const QX_LOG_LogLevel levels[] = {QX_LOG_LEVEL_VERBOSE, QX_LOG_LEVEL_TRACE, QX_LOG_LEVEL_DEBUG,
                                           QX_LOG_LEVEL_INFO,    QX_LOG_LEVEL_WARNING, QX_LOG_LEVEL_ERROR,
                                           QX_LOG_LEVEL_CRITICAL, QX_LOG_LEVEL_META, QX_LOG_LEVEL_OFF};
  for (size_t i = 0; i < sizeof levels / sizeof levels[0]; ++i) {
    const char* name = NULL;
    size_t length = 0;
    /* A value without a name leaves both outputs untouched, so the program ends with status 1
       before a null name could be printed. */
    if (QX_LOG_LogLevel_ToString(levels[i], &name, &length) != QX_LOG_RESULT_OK) return 1;
    /* Off is 0x7FFFFFFF, or 2147483647: ten digits, so a width of 11 keeps the names aligned. */
    printf("%11d  %.*s\n", (int)levels[i], (int)length, name);
  }
  return 0;
}
