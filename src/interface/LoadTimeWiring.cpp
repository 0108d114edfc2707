// Hands the inner rooms, while the library loads, the callables through which
// they reach outward: the tree's hooks (the subscriptions' notifications, the
// stored settings, the output file header), the thread names of the remote
// outputs, the process-end handlers (at exit write out the files and the
// remote outputs' queues, at unload release everything) and the hook that
// sets up the exit watch when the first Lasting is made. All of it is in
// place before any export can run, any logger exists or any process-wide
// object is made; the inner rooms know only the callables' types. What each
// end of the library's life does: docs/architecture.md, "Exit and unload".
#include <cstdint>
#include <string>

#include "common/BriefMutex.h"
#include "common/Lasting.h"
#include "config/ConfiguredSettings.h"
#include "crash/CrashHandler.h"
#include "files/Flusher.h"
#include "files/OpenFiles.h"
#include "metadata/MetadataStore.h"
#include "outputs/format/RecordLines.h"
#include "outputs/remote/RecordContext.h"
#include "outputs/remote/Senders.h"
#include "platform/Process.h"
#include "subscriptions/TreeNotifications.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

// The files first (a local write), then the senders' queues (the network,
// bounded by Remote::Sender::drainTime).
void writeOutAtExit() noexcept {
  Files::writeOutEveryFile();
  Remote::drainEverySender();
}

// The flusher and the senders stop first: their threads must not run while
// the state goes; their own state goes last. The crash handlers go before the
// code they run is unmapped.
void releaseAtUnload() noexcept {
  Crash::removeCrashHandler();
  Files::stopFlusher();
  Remote::stopEverySender();
  releaseLastingState();
  releaseFormatterSlots();
  releaseBriefMutexSleepers();
  Remote::releaseSenderRegistry();
  Files::releaseFlusherState();
}

bool storedThreadName(std::uint64_t threadId, std::string& name) { return metadataStore().threadName(threadId, name); }

Platform::ProcessEndHandlers libraryProcessEndHandlers() {
  Platform::ProcessEndHandlers handlers;
  handlers.atExit = &writeOutAtExit;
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
  Remote::installThreadNameSource(&storedThreadName);
}

const bool wiredAtLoad = (wireAtLoad(), true);

}  // namespace
}  // namespace QuorvixLog
