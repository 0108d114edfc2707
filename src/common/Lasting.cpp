#include "common/Lasting.h"

namespace QuorvixLog {
namespace {
// Constant-initialised: usable whatever order the library's initialisers run in.
std::atomic<LastingBase*> newestLasting{nullptr};
void (*lastingMadeHook)() noexcept = nullptr;
}  // namespace

void setLastingMadeHook(void (*hook)() noexcept) noexcept { lastingMadeHook = hook; }

LastingBase::LastingBase(void (*destroy)(LastingBase&) noexcept) noexcept : destroy_(destroy) {
  if (lastingMadeHook != nullptr) lastingMadeHook();
  older_ = newestLasting.load();
  // Two first uses of different statics may race; each pushes once.
  while (!newestLasting.compare_exchange_weak(older_, this)) {
  }
}

// One at a time: a destructor may make a Lasting on first use, which is then
// the next one released.
void releaseLastingState() noexcept {
  LastingBase* newest = newestLasting.load();
  while (newest != nullptr) {
    if (!newestLasting.compare_exchange_weak(newest, newest->older_)) continue;
    newest->destroy_(*newest);
    newest = newestLasting.load();
  }
}

}  // namespace QuorvixLog
