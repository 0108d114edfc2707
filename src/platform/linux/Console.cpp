#include "platform/Console.h"

#include <spdlog/sinks/stdout_sinks.h>

namespace QuorvixLog::Platform {

// spdlog writes through the C stream, which follows the file descriptor.
std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink() {
  return std::make_shared<spdlog::sinks::stdout_sink_mt>();
}

std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink() {
  return std::make_shared<spdlog::sinks::stderr_sink_mt>();
}

// No debugger output channel.
std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return nullptr; }

}  // namespace QuorvixLog::Platform
