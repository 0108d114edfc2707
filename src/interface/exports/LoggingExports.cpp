// Exports on the path of a message, and the client sinks of a logger. No
// library lock and no lookup: the handle gives the logger directly.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "QuorvixLog.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"
#include "outputs/Record.h"
#include "interface/LibraryState.h"

using namespace QuorvixLog;

namespace {

// The 2.9.0 members of QX_LOG_RecordDetails, which every caller must know.
constexpr std::size_t recordDetailsSize2_9 = offsetof(QX_LOG_RecordDetails, fieldCount) + sizeof(size_t);

// Fields up to this many are viewed from the stack.
constexpr std::size_t fieldsOnStack = 16;

// Views the caller's fields as the record's, checking each text.
const RecordField* viewFields(const QX_LOG_Field* fields, std::size_t count,
                              std::array<RecordField, fieldsOnStack>& local, std::vector<RecordField>& many) {
  if (count == 0) return nullptr;
  if (fields == nullptr) throwNullArgument("details->fields");
  RecordField* out = local.data();
  if (count > local.size()) {
    many.resize(count);
    out = many.data();
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[i].key = textArgument(fields[i].key, fields[i].keyLength, "field key");
    out[i].value = textArgument(fields[i].value, fields[i].valueLength, "field value");
  }
  return out;
}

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

// Nothing is looked at past the level test unless the record is written.
QX_LOG_API int QX_LOG_Logger_LogRecord(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const char* message,
                                       size_t messageLength, const QX_LOG_RecordDetails* details) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    if (!isMessageLevel(level)) return QX_LOG_RESULT_UNKNOWN_LOG_LEVEL;
    const std::string_view text = textArgument(message, messageLength, "message");
    if (details != nullptr && details->size < recordDetailsSize2_9) {
      throw InvalidArgumentException("Invalid argument: details->size is smaller than QX_LOG_RecordDetails of 2.9.0");
    }
    if (!node.shouldLog(level)) return QX_LOG_RESULT_OK;
    LoggerNode::RecordDetails record;
    std::array<RecordField, fieldsOnStack> local;
    std::vector<RecordField> many;
    if (details != nullptr) {
      if (details->file != nullptr && details->line > 0) {
        record.source = spdlog::source_loc(
            details->file, static_cast<int>(std::min<uint32_t>(details->line, INT32_MAX)), details->function);
      }
      record.fields = viewFields(details->fields, details->fieldCount, local, many);
      record.fieldCount = details->fieldCount;
    }
    if (const std::exception_ptr failure = node.logRecordOfKnownLevel(level, text, record))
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
