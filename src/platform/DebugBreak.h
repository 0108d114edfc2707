// Stopping at a debugger break after a violated invariant.
#pragma once

namespace QuorvixLog::Platform {

// Breaks into an attached debugger; without one the process ends
// (SIGTRAP on Linux, a breakpoint exception on Windows).
[[noreturn]] void breakIntoDebugger() noexcept;

}  // namespace QuorvixLog::Platform
