// The frames an export runs in. Each export is one call of one of these with
// its body; nothing of the frame is written out again in the exports.
//
//   boundaryFrame:     the error boundary only.
//   libraryFrame:      boundary, tree-change guard (code 11), libraryMutex.
//   libraryInitFrame:  as libraryFrame, then checkInitialized (code 6 or the
//                      deprecation warning).
//   withLibraryLock:   guard and lock inside a boundary the caller runs, for
//                      exports that parse before they lock.
//   withInitializedLibraryLock: withLibraryLock, then checkInitialized.
#pragma once

#include <mutex>

#include "callback/DeferredReleases.h"
#include "interface/ErrorBoundary.h"
#include "interface/LibraryState.h"
#include "interface/Lifecycle.h"
#include "subscriptions/TreeChangeGuard.h"

namespace QuorvixLog {

// Stores the guard message and returns code 11.
int refuseInsideTreeChangeCallback();

template <class Body>
int boundaryFrame(Body&& body) noexcept {
  return runInErrorBoundary(body);
}

// Client free functions that come due under the lock run after it is
// released, still inside the export (see DeferredReleases).
template <class Body>
int withLibraryLock(Body&& body) {
  if (inTreeChangeCallback()) return refuseInsideTreeChangeCallback();
  DeferredReleases releasedAfterUnlocking;
  std::lock_guard<std::mutex> lock(libraryMutex());
  return body(libraryState());
}

template <class Body>
int withInitializedLibraryLock(Body&& body) {
  return withLibraryLock([&](LibraryState& state) {
    const int code = checkInitialized(state);
    return code != QX_LOG_RESULT_OK ? code : body(state);
  });
}

template <class Body>
int libraryFrame(Body&& body) noexcept {
  return runInErrorBoundary([&] { return withLibraryLock(body); });
}

template <class Body>
int libraryInitFrame(Body&& body) noexcept {
  return runInErrorBoundary([&] { return withInitializedLibraryLock(body); });
}

}  // namespace QuorvixLog
