// Exports of the logger tree change subscriptions.
#include <fmt/format.h>

#include "QuorvixLog.h"
#include "interface/Frames.h"
#include "subscriptions/ExistingLoggersReport.h"

using namespace QuorvixLog;

extern "C" {

// A caller that passes a null subscriptionId is still subscribed but never learns the id that
// unsubscribing needs. Both callbacks may be null.
QX_LOG_API int QX_LOG_SubscribeToLoggerTreeChanges(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated,
                                                   QX_LOG_LoggerTreeCallback onLoggerRemoved, void* reserved,
                                                   bool notifyExisting, uint32_t* subscriptionId) {
  return libraryInitFrame([&](LibraryState& state) {
    const std::uint32_t id = state.subscriptions.subscribe(userData, onLoggerCreated, onLoggerRemoved, reserved);
    if (subscriptionId) *subscriptionId = id;
    // Comes after subscribing and after the id is written, so the callback can already read
    // *subscriptionId while existing loggers are reported.
    if (onLoggerCreated && notifyExisting) reportExistingLoggers(userData, onLoggerCreated);
    return QX_LOG_RESULT_OK;
  });
}

QX_LOG_API int QX_LOG_UnsubscribeFromLoggerTreeChanges(uint32_t subscriptionId) {
  return libraryFrame([&](LibraryState& state) {
    // An id that is not found, such as one already unsubscribed, gives an invalid argument result
    // with the id in the message.
    if (state.subscriptions.unsubscribe(subscriptionId)) return QX_LOG_RESULT_OK;
    return failWithMessage(QX_LOG_RESULT_INVALID_ARGUMENT,
                           fmt::format("Could not find logger tree subscription id {}", subscriptionId));
  });
}

}  // extern "C"
