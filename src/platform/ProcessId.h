// The id of the current process, without a system call per use.
#pragma once

#include <cstdint>

namespace QuorvixLog::Platform {

// Read once and cached; on Linux the cache is refreshed in the child after a
// fork, so a child never prints its parent's id.
std::uint32_t currentProcessId() noexcept;

}  // namespace QuorvixLog::Platform
