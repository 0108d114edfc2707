/*
 * Supplies no sink on Linux: callers get a null pointer to check.
 */
#include "platform/DebuggerOutputSink.h"

namespace QuorvixLog::Platform {

std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return nullptr; }

}  // namespace QuorvixLog::Platform
