// The process's fatal events and what a handler of them may use: installing
// and removing the handlers (Linux: the fatal signals and the termination
// requests whose action is the default; Windows: the unhandled-exception
// filter and the console control handler), the stack of the calling thread,
// a frame's module and offset, and the thread's id and system name, all
// without allocating memory or taking a lock that the crashing thread could
// hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/FixedText.h"

namespace QuorvixLog::Platform {

// One fatal event as the platform saw it; valid during the call.
struct CrashEvent {
  // What happened, one line: "SIGSEGV (11), si_code 1 (SEGV_MAPERR), fault
  // address 0x0", "exception 0xc0000005 (EXCEPTION_ACCESS_VIOLATION) at ...".
  std::string_view cause;
  // Where it happened, the innermost frame first; may be empty.
  const void* const* frames = nullptr;
  std::size_t frameCount = 0;
};

// Called on the thread of the event: inside a signal handler (Linux), the
// unhandled-exception filter or the console control handler (Windows), on
// the event's own stack or an alternate one. Only async-signal-safe work.
// When it returns, the platform lets the event take its course as if no
// handler of the library had been there: the previous handler or the
// system's default action (the process ends by the same signal or
// exception code, with its core dump).
using CrashRecorder = void (*)(const CrashEvent& event) noexcept;

// Installs the handlers; while they are installed a second call does
// nothing. Linux: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS and SIGTRAP
// on an alternate stack (given to the calling thread unless it has one, so
// that a stack overflow on that thread is caught), and SIGTERM, SIGINT,
// SIGHUP and SIGQUIT only where their action is the default. The handlers a
// program installed before are kept and run after the recorder. Throws
// std::system_error when the system refuses. Callers serialise the calls.
void installCrashHandlers(CrashRecorder recorder);
// Puts back what was there before, for each handler still ours (a program
// that replaced one keeps its own); the alternate stack is taken back when
// the calling thread is the one that got it. Nothing when none is installed.
void removeCrashHandlers() noexcept;

// The return addresses of the calling thread's stack, its caller first.
std::size_t captureStack(const void** frames, std::size_t capacity) noexcept;
// Appends the frame's module and offset in it ("/usr/lib/libx.so+0x1f2e"),
// and " (symbol+0x12)" where the system names the symbol.
void describeFrame(const void* address, FixedText& out) noexcept;
// The calling thread's id, the number currentThreadId (Ids.h) gives, read
// without thread-local storage.
std::uint64_t threadIdAtCrash() noexcept;
// The name the system holds for the calling thread, if any.
void appendSystemThreadName(FixedText& out) noexcept;

}  // namespace QuorvixLog::Platform
