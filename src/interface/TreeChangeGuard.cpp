#include "interface/TreeChangeGuard.h"

namespace QuorvixLog {
namespace {
thread_local bool insideTreeChangeCallback = false;
}

bool inTreeChangeCallback() noexcept { return insideTreeChangeCallback; }

TreeChangeCallbackScope::TreeChangeCallbackScope() noexcept { insideTreeChangeCallback = true; }
TreeChangeCallbackScope::~TreeChangeCallbackScope() { insideTreeChangeCallback = false; }

}  // namespace QuorvixLog
