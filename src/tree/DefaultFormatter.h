// The library's one line format.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace spdlog {
class formatter;
}  // namespace spdlog

namespace QuorvixLog {

// A new formatter for "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v" in UTC,
// each line ending in CR LF. "%P" prints the cached process id: the same bytes
// as spdlog's own flag, without a system call per line.
std::unique_ptr<spdlog::formatter> makeDefaultFormatter();

// The bytes of one info line of this process and thread with an empty message
// for the logger of that fully qualified name: about the least a record of
// that logger takes in a file.
std::size_t emptyLineLength(std::string_view loggerName);

}  // namespace QuorvixLog
