// The two ways the library's life ends, told apart by the platform: the
// process exits (exit handlers, other libraries' destructors and threads that
// are still logging may call in until it is gone), or the library is unloaded
// while the process goes on (no client call can outlive that).
//
// Linux: an exit handler registered when the library's first process-wide
// object is made (watchProcessExit) runs at exit before the destructor
// functions of any loaded object, while at an unload the runtime runs the
// library's destructor functions before its exit handlers; whichever comes
// first decides. Windows: DllMain's process detach, whose reserved argument
// is null for FreeLibrary; at process end, when the other threads were
// killed wherever they were, DllMain calls only the handler that waits for no
// lock (atProcessKilled).
#pragma once

namespace QuorvixLog::Platform {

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

}  // namespace QuorvixLog::Platform
