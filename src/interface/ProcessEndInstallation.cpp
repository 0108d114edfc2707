// What happens when the library's life ends. At process exit nothing is
// destroyed: whatever still runs (exit handlers, other libraries'
// destructors, threads that log) finds every object whole; only the output
// files are flushed, and lines logged after that reach them through the C
// runtime's own flush of its streams. At unload every process-wide object is
// released, the newest first, so the library leaves nothing behind.
#include "common/Lasting.h"
#include "platform/ExitFlush.h"
#include "platform/ProcessEnd.h"

namespace QuorvixLog {
namespace {

Platform::ProcessEndHandlers libraryProcessEndHandlers() {
  Platform::ProcessEndHandlers handlers;
  handlers.atExit = &Platform::flushRegisteredSinks;
  handlers.atUnload = &releaseLastingState;
  return handlers;
}

const bool processEndHandlersInstalled =
    (Platform::installProcessEndHandlers(libraryProcessEndHandlers()), setLastingMadeHook(&Platform::watchProcessExit),
     true);

}  // namespace
}  // namespace QuorvixLog
