// The library's one line format.
#pragma once

#include <memory>

namespace spdlog {
class formatter;
}  // namespace spdlog

namespace QuorvixLog {

// A new formatter for "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v" in UTC,
// each line ending in CR LF. "%P" prints the cached process id: the same bytes
// as spdlog's own flag, without a system call per line.
std::unique_ptr<spdlog::formatter> makeDefaultFormatter();

}  // namespace QuorvixLog
