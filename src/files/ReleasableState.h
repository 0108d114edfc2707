// Process-wide state of the file writer that, unlike a Lasting, must be
// deleted at unload only after every file is gone, and may be made again
// afterwards: held through an atomic pointer, made on first use (the first
// of racing threads wins), never destroyed at exit.
#pragma once

#include <atomic>
#include <memory>

namespace QuorvixLog::Files {

template <class State>
State& stateMadeOnFirstUse(std::atomic<State*>& current) {
  State* state = current.load(std::memory_order_acquire);
  if (state != nullptr) return *state;
  auto fresh = std::make_unique<State>();
  if (current.compare_exchange_strong(state, fresh.get(), std::memory_order_acq_rel)) return *fresh.release();
  return *state;
}

}  // namespace QuorvixLog::Files
