// The adapter between a client's C record function and the callable that a
// callback sink holds.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "QuorvixLog.h"
#include "outputs/callback/LogEntry.h"

namespace QuorvixLog {

class CallbackSink;

// Wraps callback (which must not be null: std::invalid_argument, and the
// caller keeps userData) with its user data. The returned callable and all of
// its copies share one holder of userData; freeUserData(userData) runs exactly
// once, when the last copy is destroyed. A null freeUserData is accepted, and
// then nothing is called. If building the callable fails, userData has been
// released by the time the exception leaves.
std::function<void(const LogEntry&)> makeClientCallback(QX_LOG_MessageCallback callback, void* userData,
                                                        QX_LOG_FreeUserDataFunction freeUserData);

// A free-standing callback sink around a client function, keeping spdlog's
// default (local time) formatter. Same ownership rules as makeClientCallback:
// a failure releases userData before the exception leaves.
std::shared_ptr<CallbackSink> makeClientCallbackSink(QX_LOG_MessageCallback callback, void* userData,
                                                     QX_LOG_FreeUserDataFunction freeUserData);

// The record a client callback is being called with on this thread, for
// QX_LOG_GetCallbackRecordLengths; null outside every such call.
const LogEntry* recordInClientCallback() noexcept;

}  // namespace QuorvixLog
