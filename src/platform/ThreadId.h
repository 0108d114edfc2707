// The operating system's id of the calling thread.
#pragma once

#include <cstdint>

namespace QuorvixLog::Platform {

// Read once per thread and cached; the same number the logging back end
// records as the thread of each record.
std::uint64_t currentThreadId() noexcept;

}  // namespace QuorvixLog::Platform
