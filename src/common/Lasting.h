// Process-wide state that static destructors never touch. At exit the C
// runtime destroys function-local statics while exit handlers registered
// before them, other libraries' destructors and threads that are still logging
// may call in; state held in a Lasting stays whole until the process is gone.
// Only an unload of the library, which no client call can outlive, releases
// it (releaseLastingState).
#pragma once

#include <atomic>
#include <new>
#include <utility>

namespace QuorvixLog {

class LastingBase {
 protected:
  explicit LastingBase(void (*destroy)(LastingBase&) noexcept) noexcept;

 private:
  friend void releaseLastingState() noexcept;
  void (*destroy_)(LastingBase&) noexcept;
  LastingBase* older_ = nullptr;
};

// Holds one T, made in the constructor. Meant as a function-local static, so
// that first use makes it (thread-safe). Its own destructor is trivial: no
// exit handler is registered for it.
template <class T>
class Lasting : public LastingBase {
 public:
  template <class... Args>
  explicit Lasting(Args&&... args) : LastingBase(&destroyHeld) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  Lasting(const Lasting&) = delete;
  Lasting& operator=(const Lasting&) = delete;

  T& operator*() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() noexcept { return &**this; }

 private:
  static void destroyHeld(LastingBase& base) noexcept { (*static_cast<Lasting&>(base)).~T(); }
  alignas(T) unsigned char storage_[sizeof(T)];
};

// Called as each Lasting is made, before its object (at most a few times in
// a process): the platform's exit hook is set up then, late enough that the
// C runtime runs it before it unmaps anything. Install before any export.
void setLastingMadeHook(void (*hook)() noexcept) noexcept;

// Destroys every Lasting's object, the newest first (the order in which
// static destructors would have run). For the unload of the library only;
// nothing may use them afterwards.
void releaseLastingState() noexcept;

}  // namespace QuorvixLog
