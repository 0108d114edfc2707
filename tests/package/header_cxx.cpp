// The public header in a C++ translation unit with warnings as errors: the
// declarations have C linkage and the constants are usable as C++ values.
#include <QuorvixLog.h>

#include <cstdint>
#include <type_traits>

static_assert(std::is_same<QX_LOG_LogLevel, std::int32_t>::value, "levels are 32-bit integers");
static_assert(QX_LOG_LEVEL_IMPORTANT == QX_LOG_LEVEL_WARNING, "important means warning and worse");

int main() {
  QX_LOG_LogLevel level = QX_LOG_LEVEL_OFF;
  if (QX_LOG_LogLevel_FromString(&level, "info", 4) != QX_LOG_RESULT_OK) return 1;
  return level == QX_LOG_LEVEL_INFO ? 0 : 1;
}
