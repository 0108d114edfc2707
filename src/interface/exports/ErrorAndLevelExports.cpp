// Exports of the last error message and the level table. They take no lock
// and check no initialisation.
#include "QuorvixLog.h"
#include "common/LogLevels.h"
#include "interface/Arguments.h"
#include "interface/LastError.h"

using namespace QuorvixLog;

// The core speaks in its own level constants; they must be the header's.
static_assert(Level::Verbose == QX_LOG_LEVEL_VERBOSE && Level::Trace == QX_LOG_LEVEL_TRACE &&
              Level::Debug == QX_LOG_LEVEL_DEBUG && Level::Info == QX_LOG_LEVEL_INFO &&
              Level::Warning == QX_LOG_LEVEL_WARNING && Level::Error == QX_LOG_LEVEL_ERROR &&
              Level::Critical == QX_LOG_LEVEL_CRITICAL && Level::Meta == QX_LOG_LEVEL_META &&
              Level::Off == QX_LOG_LEVEL_OFF);

extern "C" {

QX_LOG_API void QX_LOG_GetLastErrorMessage(const char** message, size_t* length) {
  const std::string_view text = lastErrorMessage();
  if (message) *message = text.data();
  if (length) *length = text.size();
}

// Bad pointers are answered like every other export's (code 10 with a
// message); the lookups themselves store no message.
QX_LOG_API int QX_LOG_LogLevel_FromString(QX_LOG_LogLevel* level, const char* name, size_t nameLength) {
  return runInErrorBoundary([&] {
    QX_LOG_LogLevel& out = required(level, "level");
    const auto value = levelFromName(textArgument(name, nameLength, "name"));
    if (!value) return QX_LOG_RESULT_UNKNOWN_LOG_LEVEL;
    out = *value;
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_LogLevel_ToString(QX_LOG_LogLevel level, const char** name, size_t* nameLength) {
  return runInErrorBoundary([&] {
    const char*& outName = required(name, "name");
    size_t& outLength = required(nameLength, "nameLength");
    const auto text = levelName(level);
    if (!text) return QX_LOG_RESULT_UNKNOWN_LOG_LEVEL;
    outName = text->data();
    outLength = text->size();
    return QX_LOG_RESULT_OK;
  });
}

}  // extern "C"
