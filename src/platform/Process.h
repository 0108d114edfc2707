// The process around the library: how the library's life ends (exit or
// unload), handlers around fork, the main executable's path, and stopping at
// a debugger break.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace QuorvixLog::Platform {

// The ways the library's life ends (process exit, unload, and on Windows the
// end of a process whose other threads were killed), told apart here and
// handed to the handlers below. How each is told apart and what each does:
// docs/architecture.md, "Exit and unload".

struct ProcessEndHandlers {
  // At process exit, once: flush what must reach the disk; destroy nothing.
  void (*atExit)() noexcept = nullptr;
  // At unload, once: release everything the library holds.
  void (*atUnload)() noexcept = nullptr;
  // Windows, at the end of the process, once, after the other threads were
  // killed wherever they were: write out what can be written without waiting
  // for any lock; destroy nothing.
  void (*atProcessKilled)() noexcept = nullptr;
};

// Not synchronised: called once while the library loads, before any export.
void installProcessEndHandlers(const ProcessEndHandlers& handlers) noexcept;

// Sets up the exit hook; cheap after the first call. Called before the first
// process-wide object is made.
void watchProcessExit() noexcept;

// For the DLL entry point: the library is detached from the process, which
// is ending when processEnding is set.
void libraryDetached(bool processEnding) noexcept;

// For the DLL entry point: detached because the process ends, its other
// threads already killed.
void processKilled() noexcept;

// Handlers around fork, for state that a child must not inherit half-way:
// registers the three with the system's fork (pthread_atfork). The first runs
// in the forking thread before the fork, the second in the parent and the
// third in the child after it. Call once. Windows has no fork: nothing is
// registered.
void registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) noexcept;

// Whether a thread may wait in steps of tens of microseconds, as the log
// file flusher does while full buffers come (Flusher.cpp). Linux: yes.
// Windows: no; its timed waits last at least a timer tick. The flusher is
// then woken at each hand-off.
bool shortTimedWaitsAreFine() noexcept;
// For the calling thread: timed waits end when asked, not up to the system's
// default slack later (Linux: 50 microseconds, more than the flusher's
// poll). Windows: nothing.
void keepTimedWaitsShort() noexcept;

// The full file name of the process's main executable (not of this library).
// Empty when the system cannot tell. On Windows read through the wide API,
// long paths included.
std::filesystem::path executablePath();

// The arguments a program was started with, after its own name, as UTF-8
// (the narrow encoding pathFromNarrow reads first): on Windows read from the
// wide command line, so that names outside the ANSI code page survive; on
// Linux main's arguments as they are.
std::vector<std::string> programArguments(int argc, char** argv);

// After a violated invariant: breaks into an attached debugger; without one
// the process ends (SIGTRAP on Linux, a breakpoint exception on Windows).
[[noreturn]] void breakIntoDebugger() noexcept;

}  // namespace QuorvixLog::Platform
