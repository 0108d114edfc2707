// What happens when the library's life ends. At process exit nothing is
// destroyed: whatever still runs (exit handlers, other libraries'
// destructors, threads that log) finds every object whole; only the log
// files are written out, and lines logged after that reach them as the file
// writer's rules say (docs/files.md). At unload every process-wide object is
// released, the newest first, so the library leaves nothing behind.
#include "common/Lasting.h"
#include "files/Flusher.h"
#include "files/OpenFiles.h"
#include "platform/ProcessEnd.h"

namespace QuorvixLog {
namespace {

// The flusher stops first: its thread must not write out (and reopen, with
// the metadata header) while the state goes; its own state goes last.
void releaseAtUnload() noexcept {
  Files::stopFlusher();
  releaseLastingState();
  Files::releaseFlusherState();
}

Platform::ProcessEndHandlers libraryProcessEndHandlers() {
  Platform::ProcessEndHandlers handlers;
  handlers.atExit = &Files::writeOutEveryFile;
  handlers.atUnload = &releaseAtUnload;
  handlers.atProcessKilled = &Files::writeOutWithoutWaiting;
  return handlers;
}

const bool processEndHandlersInstalled =
    (Platform::installProcessEndHandlers(libraryProcessEndHandlers()), setLastingMadeHook(&Platform::watchProcessExit),
     true);

}  // namespace
}  // namespace QuorvixLog
