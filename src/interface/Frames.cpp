/*
 * Refuses by returning a code, so withLibraryLock can leave before it touches the library mutex.
 */
#include "interface/Frames.h"

namespace QuorvixLog {

int refuseInsideTreeChangeCallback() {
  return failWithMessage(QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK,
                         "Attempted to call a QuorvixLog function from inside a tree change callback");
}

}  // namespace QuorvixLog
