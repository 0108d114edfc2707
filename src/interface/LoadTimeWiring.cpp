// Hands the inner rooms, while the library loads, the callables through which
// they reach outward: the tree's hooks (the subscriptions' notifications, the
// stored settings, the output file header), the process-end handlers (at
// exit write out the files, at unload release everything) and the hook that
// sets up the exit watch when the first Lasting is made. All of it is in
// place before any export can run, any logger exists or any process-wide
// object is made; the inner rooms know only the callables' types. What each
// end of the library's life does: docs/architecture.md, "Exit and unload".
#include "common/Lasting.h"
#include "config/ConfiguredSettings.h"
#include "crash/CrashHandler.h"
#include "files/Flusher.h"
#include "files/OpenFiles.h"
#include "metadata/MetadataStore.h"
#include "platform/Process.h"
#include "subscriptions/TreeNotifications.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

// The flusher stops first: its thread must not write out (and reopen, with
// the metadata header) while the state goes; its own state goes last.
// The crash handlers go before the code they run is unmapped.
void releaseAtUnload() noexcept {
  Crash::removeCrashHandler();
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

TreeHooks libraryTreeHooks() {
  TreeHooks hooks;
  hooks.loggerCreated = &notifyLoggerCreated;
  hooks.loggerRemoved = &notifyLoggerRemoved;

  hooks.applyStoredSettings = &applyStoredSettings;

  hooks.outputFileHeader = [](RecordFormat format) { return metadataStore().headerText(format); };

  return hooks;
}

void wireAtLoad() {
  Platform::installProcessEndHandlers(libraryProcessEndHandlers());
  setLastingMadeHook(&Platform::watchProcessExit);
  installTreeHooks(libraryTreeHooks());
}

const bool wiredAtLoad = (wireAtLoad(), true);

}  // namespace
}  // namespace QuorvixLog
