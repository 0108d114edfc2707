// Hands the tree the callables through which it reaches the outer rooms.
// Runs while the library loads, before any export can run and before any
// logger exists.
#include "interface/LibraryState.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

void notifyLoggerCreated(std::string_view fullyQualifiedName) {
  if (libraryStateDestroyed()) return;
  libraryState().subscriptions.notifyCreated(fullyQualifiedName);
}

// Only the root has the empty name; it goes at unload and is never reported.
// Nodes that die after the library state (at exit) are not reported either.
void notifyLoggerRemoved(std::string_view fullyQualifiedName) noexcept {
  if (fullyQualifiedName.empty() || libraryStateDestroyed()) return;
  try {
    libraryState().subscriptions.notifyRemoved(fullyQualifiedName);
  } catch (...) {
    // Nothing may escape a node's destruction.
  }
}

TreeHooks libraryTreeHooks() {
  TreeHooks hooks;
  hooks.loggerCreated = &notifyLoggerCreated;
  hooks.loggerRemoved = &notifyLoggerRemoved;

  // applyStoredSettings: set by the configuration store.

  // outputFileHeader: set by the metadata store.

  return hooks;
}

// The library state is made here too, before any node can exist, so that it
// outlives the process-wide reference to the root and is destroyed after it.
const bool hooksInstalled = (installTreeHooks(libraryTreeHooks()), libraryState(), true);

}  // namespace
}  // namespace QuorvixLog
