// Process-wide state that, unlike a Lasting, is made without a static's
// guard (a child forked while another thread makes it does not wait for it
// for ever) and may be deleted at unload and made again afterwards: held
// through an atomic pointer, made on first use (the first of racing threads
// wins), never destroyed at exit.
#pragma once

#include <atomic>
#include <memory>

namespace QuorvixLog {

template <class State>
State& stateMadeOnFirstUse(std::atomic<State*>& current) {
  State* state = current.load(std::memory_order_acquire);
  if (state != nullptr) return *state;
  auto fresh = std::make_unique<State>();
  if (current.compare_exchange_strong(state, fresh.get(), std::memory_order_acq_rel)) return *fresh.release();
  return *state;
}

}  // namespace QuorvixLog
