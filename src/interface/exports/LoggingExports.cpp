// Exports on the path of a message, and the client sinks of a logger. No
// library lock and no lookup: the handle gives the logger directly.
#include <exception>

#include "QuorvixLog.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"
#include "interface/LibraryState.h"

using namespace QuorvixLog;

namespace {

// A sink handle already given to QX_LOG_Sink_Free is refused as on the
// guarded exports, without the library lock (these calls work inside tree
// change callbacks, where the thread may hold it).
SinkPtr registeredSink(QX_LOG_Sink* sink) {
  if (sink == nullptr) throwNullArgument("sink");
  SinkPtr object = libraryState().sinkHandles.objectOf(sink);
  if (!object) throwUnregisteredHandle("sink", "sink");
  return object;
}

}  // namespace

extern "C" {

// A level outside the message levels writes nothing and stores no message.
QX_LOG_API int QX_LOG_Logger_Log(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const char* message,
                                 size_t messageLength) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    if (!isMessageLevel(level)) return QX_LOG_RESULT_UNKNOWN_LOG_LEVEL;
    // An output that failed was reported and skipped; the caller learns of
    // the first such failure through the boundary, as of any other error.
    if (const std::exception_ptr failure =
            node.logMessageOfKnownLevel(level, textArgument(message, messageLength, "message")))
      std::rethrow_exception(failure);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ShouldLog(QX_LOG_Logger* logger, QX_LOG_LogLevel level, bool* shouldLog) {
  return boundaryFrame([&] {
    const LoggerNode& node = *required(logger, "logger").logger;
    required(shouldLog, "shouldLog") = node.shouldLog(level);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_AddSink(QX_LOG_Logger* logger, QX_LOG_Sink* sink) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    node.addSink(registeredSink(sink));
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_RemoveSink(QX_LOG_Logger* logger, QX_LOG_Sink* sink) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    node.removeSink(registeredSink(sink));
    return QX_LOG_RESULT_OK;
  });
}

}  // extern "C"
