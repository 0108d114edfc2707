#include "callback/DeferredReleases.h"

namespace QuorvixLog {
namespace {
thread_local DeferredReleases* deferringReleases = nullptr;
}

DeferredReleases::DeferredReleases() noexcept : outer_(deferringReleases) { deferringReleases = this; }

DeferredReleases::~DeferredReleases() {
  deferringReleases = outer_;
  // A free function run here may release more; those are run at once.
  for (const auto& [freeUserData, userData] : pending_) freeUserData(userData);
}

void releaseUserData(QX_LOG_FreeUserDataFunction freeUserData, void* userData) noexcept {
  if (freeUserData == nullptr) return;
  if (DeferredReleases* deferred = deferringReleases) {
    try {
      deferred->pending_.emplace_back(freeUserData, userData);
      return;
    } catch (...) {
      // Out of memory: release now rather than never.
    }
  }
  freeUserData(userData);
}

}  // namespace QuorvixLog
