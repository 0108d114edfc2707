/*
 * Takes the calling thread's id from spdlog rather than the system.
 */
#include "platform/Ids.h"

#include <spdlog/details/os.h>

namespace QuorvixLog::Platform {

std::uint64_t currentThreadId() noexcept { return spdlog::details::os::thread_id(); }

}  // namespace QuorvixLog::Platform
