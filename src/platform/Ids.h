// The operating system's ids of the calling thread and of the current
// process, without a system call per use.
#pragma once

#include <cstdint>

namespace QuorvixLog::Platform {

// Read once per thread and cached; the same number the logging back end
// records as the thread of each record.
std::uint64_t currentThreadId() noexcept;

// Read once and cached; on Linux the cache is refreshed in the child after a
// fork, so a child never prints its parent's id.
std::uint32_t currentProcessId() noexcept;

}  // namespace QuorvixLog::Platform
