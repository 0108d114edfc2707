// The per-thread flag that is set while this thread runs a tree change
// callback. A tree change callback runs with libraryMutex held (and, for a
// creation, the parent node's lock), and libraryMutex is not recursive, so
// every export that takes it must refuse on such a thread before it locks
// (refuseInsideTreeChangeCallback in interface/Frames.h).
#pragma once

namespace QuorvixLog {

bool inTreeChangeCallback() noexcept;

// Sets the flag for its lifetime and then restores the value it found. Only a
// removal notification ever opens one inside another (see TreeSubscriptions.h).
class TreeChangeCallbackScope {
 public:
  TreeChangeCallbackScope() noexcept;
  ~TreeChangeCallbackScope();
  TreeChangeCallbackScope(const TreeChangeCallbackScope&) = delete;
  TreeChangeCallbackScope& operator=(const TreeChangeCallbackScope&) = delete;

 private:
  bool outer_;
};

}  // namespace QuorvixLog
