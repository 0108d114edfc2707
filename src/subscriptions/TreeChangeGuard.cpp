/*
 * Keeps one flag per thread; a nested scope restores the outer value, so its end does not clear
 * the flag too early.
 */
#include "subscriptions/TreeChangeGuard.h"

namespace QuorvixLog {
namespace {
thread_local bool insideTreeChangeCallback = false;
}

bool inTreeChangeCallback() noexcept { return insideTreeChangeCallback; }

TreeChangeCallbackScope::TreeChangeCallbackScope() noexcept : outer_(insideTreeChangeCallback) {
  insideTreeChangeCallback = true;
}
TreeChangeCallbackScope::~TreeChangeCallbackScope() { insideTreeChangeCallback = outer_; }

}  // namespace QuorvixLog
