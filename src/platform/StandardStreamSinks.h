// The console sinks for the process's standard output and standard error.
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

}  // namespace QuorvixLog::Platform
