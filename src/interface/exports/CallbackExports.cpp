// Exports of callback sinks and message callbacks.
#include <memory>

#include "QuorvixLog.h"
#include "callback/ClientCallback.h"
#include "callback/DeferredReleases.h"
#include "interface/Arguments.h"
#include "interface/Frames.h"
#include "outputs/callback/CallbackSink.h"

using namespace QuorvixLog;

extern "C" {

// Lets a C client receive records through its own callbacks, either as a sink with a handle or as
// a callback set directly on a logger. The sink exports work on the handle table in the library
// state: creating acquires a handle and freeing looks it up and releases one count. The logger
// exports go straight to the node behind the handle. While a callback is being given a record, it
// can ask on the same thread for the lengths of that record's texts.
QX_LOG_API int QX_LOG_Sink_CreateCallbackSink(QX_LOG_MessageCallback callback, void* userData,
                                              QX_LOG_FreeUserDataFunction freeUserData, QX_LOG_Sink** sink) {
  return libraryInitFrame([&](LibraryState& state) {
    if (callback == nullptr) return QX_LOG_RESULT_INVALID_ARGUMENT;
    QX_LOG_Sink*& handle = required(sink, "sink");
    handle = state.sinkHandles.acquire(makeClientCallbackSink(callback, userData, freeUserData));
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Sink_Free(QX_LOG_Sink* sink) {
  return libraryInitFrame([&](LibraryState& state) {
    // A copy: releasing the last count destroys the record that holds the field.
    const SinkPtr object = registeredHandle(state.sinkHandles, sink, "sink", "sink").sink;
    state.sinkHandles.release(object);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_GetCallbackRecordLengths(size_t* messageLength, size_t* formattedMessageLength) {
  return boundaryFrame([&] {
    const LogEntry* entry = recordInClientCallback();
    if (entry == nullptr)
      return failWithMessage(QX_LOG_RESULT_ERROR, "No record is being delivered to a callback on this thread");
    // Either pointer may be null when the caller wants just one of the lengths.
    if (messageLength != nullptr) *messageLength = entry->message.size();
    if (formattedMessageLength != nullptr) *formattedMessageLength = entry->formattedMessage.size();
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_SetMessageCallback(QX_LOG_Logger* logger, QX_LOG_MessageCallback callback, void* userData,
                                                QX_LOG_FreeUserDataFunction freeUserData, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    // A replaced registration's free function (or the new one's, should this
    // fail) runs after the node's lock is released.
    DeferredReleases releasedAfterUnlocking;
    // A null callback still goes through the setter, as an empty MessageCallback, which is a
    // different call from clearing. userData and freeUserData are then ignored.
    node.setMessageCallback(callback ? makeClientCallback(callback, userData, freeUserData) : MessageCallback(),
                            recursive);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_Logger_ClearMessageCallback(QX_LOG_Logger* logger, bool recursive) {
  return boundaryFrame([&] {
    LoggerNode& node = *required(logger, "logger").logger;
    // Declared before the clear so that it is destroyed after it, when the node's lock is no
    // longer held.
    DeferredReleases releasedAfterUnlocking;
    node.clearMessageCallback(recursive);
    return QX_LOG_RESULT_OK;
  });
}

}  // extern "C"
