#include "platform/Ids.h"

#include <windows.h>

namespace QuorvixLog::Platform {

// Windows has no fork: a process keeps its id for its whole life.
std::uint32_t currentProcessId() noexcept {
  static const std::uint32_t id = static_cast<std::uint32_t>(::GetCurrentProcessId());
  return id;
}

}  // namespace QuorvixLog::Platform
