// Hands the tree the callables through which it reaches the outer rooms.
// Runs while the library loads, before any export can run and before any
// logger exists.
#include "config/ConfiguredSettings.h"
#include "interface/LibraryState.h"
#include "subscriptions/TreeNotifications.h"
#include "metadata/MetadataStore.h"
#include "tree/TreeHooks.h"

namespace QuorvixLog {
namespace {

TreeHooks libraryTreeHooks() {
  TreeHooks hooks;
  hooks.loggerCreated = &notifyLoggerCreated;
  hooks.loggerRemoved = &notifyLoggerRemoved;

  hooks.applyStoredSettings = &applyStoredSettings;

  hooks.outputFileHeader = [] { return metadataStore().headerText(); };

  return hooks;
}

const bool hooksInstalled = (installTreeHooks(libraryTreeHooks()), true);

}  // namespace
}  // namespace QuorvixLog
