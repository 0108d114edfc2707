// The tree's created and removed hooks: they hand each change of the logger
// tree to the subscriptions.
#pragma once

#include <string_view>

namespace QuorvixLog {

// A node was made. Runs with libraryMutex and the parent's lock held.
void notifyLoggerCreated(std::string_view fullyQualifiedName);

// A node is being destroyed, normally with libraryMutex held. The root (empty
// name) is never reported; a node that dies while the library unloads or after
// finds the list cleared.
void notifyLoggerRemoved(std::string_view fullyQualifiedName) noexcept;

}  // namespace QuorvixLog
