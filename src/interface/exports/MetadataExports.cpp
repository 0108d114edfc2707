// Exports of thread names, display names and user metadata. They take no
// library lock and check no initialisation, so they work before it and inside
// tree change callbacks.
#include <string>
#include <string_view>

#include "QuorvixLog.h"
#include "crash/CrashThreadNames.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"
#include "metadata/MetadataStore.h"
#include "platform/Ids.h"

using namespace QuorvixLog;

extern "C" {

QX_LOG_API int QX_LOG_Logger_SetDisplayName(QX_LOG_Logger* logger, const char* name, size_t nameLength) {
  return boundaryFrame([&] {
    const QX_LOG_Logger& handle = required(logger, "logger");
    metadataStore().addRecord(
        DisplayNameRecord{LoggerReference(handle.logger), std::string(textArgument(name, nameLength, "name"))});
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetUserMetadata(QX_LOG_Logger* logger, const char* key, size_t keyLength,
                                             const char* value, size_t valueLength) {
  return boundaryFrame([&] {
    const QX_LOG_Logger& handle = required(logger, "logger");
    metadataStore().addRecord(UserMetadataRecord{LoggerReference(handle.logger),
                                                 std::string(textArgument(key, keyLength, "key")),
                                                 std::string(textArgument(value, valueLength, "value"))});
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_SetThreadName(uint64_t threadId, const char* name, size_t nameLength) {
  return boundaryFrame([&] {
    const std::string_view text = textArgument(name, nameLength, "name");
    metadataStore().addRecord(ThreadNameRecord{threadId, std::string(text)});
    // Also where a crash record can read it without the store's lock.
    Crash::rememberThreadName(threadId, text);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_SetCurrentThreadName(const char* name, size_t nameLength) {
  return QX_LOG_SetThreadName(Platform::currentThreadId(), name, nameLength);
}

QX_LOG_API int QX_LOG_ClearThreadName(uint64_t threadId) {
  return boundaryFrame([&] {
    metadataStore().removeThreadName(threadId);
    Crash::forgetThreadName(threadId);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_ClearCurrentThreadName(void) { return QX_LOG_ClearThreadName(Platform::currentThreadId()); }

}  // extern "C"
