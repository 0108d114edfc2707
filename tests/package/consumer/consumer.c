/* A client of the installed package: prints the name of one level. */
#include <QuorvixLog.h>
#include <stdio.h>

int main(void) {
  const char* name = NULL;
  size_t length = 0;
  if (QX_LOG_LogLevel_ToString(QX_LOG_LEVEL_WARNING, &name, &length) != QX_LOG_RESULT_OK) return 1;
  printf("%.*s\n", (int)length, name);
  return 0;
}
