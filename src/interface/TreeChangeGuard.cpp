/*
 * Marks, for each thread, that a tree change callback is running. The scope raises the flag and
 * its destructor lowers it, also when the callback throws, while refuseInsideTreeChangeCallback
 * supplies the answer for calls made meanwhile.
 */
#include "interface/TreeChangeGuard.h"

#include "QuorvixLog.h"
#include "interface/ErrorBoundary.h"

namespace QuorvixLog {
namespace {
thread_local bool insideTreeChangeCallback = false;
}

bool inTreeChangeCallback() noexcept { return insideTreeChangeCallback; }

TreeChangeCallbackScope::TreeChangeCallbackScope() noexcept { insideTreeChangeCallback = true; }
// Clears the flag rather than restoring an earlier value, which is why scopes must not nest.
TreeChangeCallbackScope::~TreeChangeCallbackScope() { insideTreeChangeCallback = false; }

int refuseInsideTreeChangeCallback() {
  return failWithMessage(QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK,
                         "Attempted to call a QuorvixLog function from inside a tree change callback");
}

}  // namespace QuorvixLog
