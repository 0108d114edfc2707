// The per-thread flag that is set while this thread runs a tree change
// callback. A tree change callback runs with libraryMutex held (and, for a
// creation, the parent node's lock), and libraryMutex is not recursive, so
// every export that takes it must refuse on such a thread before it locks.
#pragma once

namespace QuorvixLog {

bool inTreeChangeCallback() noexcept;

// Sets the flag for its lifetime. Scopes never nest: a notification asserts
// that the flag is clear before it opens one.
class TreeChangeCallbackScope {
 public:
  TreeChangeCallbackScope() noexcept;
  ~TreeChangeCallbackScope();
  TreeChangeCallbackScope(const TreeChangeCallbackScope&) = delete;
  TreeChangeCallbackScope& operator=(const TreeChangeCallbackScope&) = delete;
};

// Stores "Attempted to call a QuorvixLog function from inside a tree change
// callback" as the last error message and returns code 11.
int refuseInsideTreeChangeCallback();

}  // namespace QuorvixLog
