// The per-thread flag that is set while this thread runs a tree change
// callback. Guarded exports refuse on such a thread: it holds libraryMutex,
// which is not recursive.
#pragma once

namespace QuorvixLog {

bool inTreeChangeCallback() noexcept;

// Sets the flag for its lifetime.
class TreeChangeCallbackScope {
 public:
  TreeChangeCallbackScope() noexcept;
  ~TreeChangeCallbackScope();
  TreeChangeCallbackScope(const TreeChangeCallbackScope&) = delete;
  TreeChangeCallbackScope& operator=(const TreeChangeCallbackScope&) = delete;
};

}  // namespace QuorvixLog
