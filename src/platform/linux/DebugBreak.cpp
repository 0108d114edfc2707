#include "platform/DebugBreak.h"

#include <csignal>
#include <cstdlib>

namespace QuorvixLog::Platform {

void breakIntoDebugger() noexcept {
  std::raise(SIGTRAP);
  std::abort();  // SIGTRAP may be ignored
}

}  // namespace QuorvixLog::Platform
