/*
 * Stops in an attached debugger, and aborts if execution continues.
 */
#include "platform/DebugBreak.h"

#include <windows.h>

#include <cstdlib>

namespace QuorvixLog::Platform {

void breakIntoDebugger() noexcept {
  DebugBreak();
  std::abort();
}

}  // namespace QuorvixLog::Platform
