// The console sinks that differ between systems: the process's standard
// output and standard error, and a debugger's output window.
#pragma once

#include <memory>

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog::Platform {

// Each writes every formatted record to the stream as it is at the time of
// the write, so that a stream the program redirects later (to a file, a pipe,
// a test's capture) gets the records from then on. Both share spdlog's
// console lock. The bytes arrive as formatted: the CR LF line end is not
// translated again.
std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink();
std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink();

// Windows: a sink that hands each formatted line to OutputDebugStringA, only
// while IsDebuggerPresent reports a debugger (nothing is formatted otherwise).
// Linux has no debugger output channel: the result is empty there, and the
// console list holds the standard output and standard error sinks only.
std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink();

}  // namespace QuorvixLog::Platform
