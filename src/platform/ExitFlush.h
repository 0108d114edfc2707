// Sinks whose buffered lines must reach their files when the process exits.
// A file sink registers as it is made; the exit handler flushes every one
// that still lives. Only weak references are kept: registering never keeps a
// file open.
#pragma once

#include <memory>

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog::Platform {

// Thread-safe. Costs amortised constant time: dead entries are dropped as
// the list grows.
void flushAtExit(const std::shared_ptr<spdlog::sinks::sink>& sink);

// Flushes the living registered sinks, oldest first. Each flush takes the
// sink's own lock, so a line that another thread is writing at that moment
// is finished first. Errors are swallowed: the process is ending.
void flushRegisteredSinks() noexcept;

}  // namespace QuorvixLog::Platform
