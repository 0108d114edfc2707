// The console sink for a debugger's output window.
#pragma once

#include <memory>

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog::Platform {

// Windows: a sink that hands each formatted line to OutputDebugStringA, only
// while IsDebuggerPresent reports a debugger (nothing is formatted otherwise).
// Linux has no debugger output channel: the result is empty there, and the
// console list holds the standard output and standard error sinks only.
std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink();

}  // namespace QuorvixLog::Platform
