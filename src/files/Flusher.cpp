#include "files/Flusher.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// periodic_worker.h uses SPDLOG_API without including where it is defined.
#include <spdlog/common.h>
#include <spdlog/details/periodic_worker.h>

#include "files/OpenFiles.h"
#include "files/ReleasableState.h"
#include "platform/Module.h"

namespace QuorvixLog::Files {
namespace {

constexpr std::chrono::seconds flushInterval{1};

// Made on first use. Nothing destroys it at process exit; releaseFlusherState deletes it at unload, once no file is
// left. workerMutex's place in the lock order: OpenFiles.h.
struct FlusherState {
  std::mutex workerMutex;
  std::unique_ptr<spdlog::details::periodic_worker> worker;
  // A forked child's copy of the parent's worker, whose thread is not in the
  // child: kept (not destroyed, not joined) and reachable.
  std::vector<std::unique_ptr<spdlog::details::periodic_worker>> abandoned;
  std::atomic<bool> running{false};
  bool pinned = false;
};

std::atomic<FlusherState*> currentFlusherState{nullptr};

FlusherState& flusherState() { return stateMadeOnFirstUse(currentFlusherState); }

std::unique_ptr<spdlog::details::periodic_worker> takeWorker(FlusherState& state) {
  std::lock_guard<std::mutex> lock(state.workerMutex);
  state.running.store(false);
  return std::move(state.worker);
}

void startWorker(FlusherState& state) {
  state.pinned = Platform::pinOwnModule();
  state.worker = std::make_unique<spdlog::details::periodic_worker>(writeOutEveryFile, flushInterval);
  state.running.store(true, std::memory_order_release);
}

}  // namespace

void ensureFlusherRunning() {
  FlusherState& state = flusherState();
  if (state.running.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(state.workerMutex, std::try_to_lock);
  // Whoever holds it starts the worker or forks; a later record tries again.
  if (!lock.owns_lock() || state.running.load(std::memory_order_relaxed)) return;
  startWorker(state);
}

void stopFlusher() noexcept {
  FlusherState& state = flusherState();
  // Destroyed outside the lock: the worker's last round may be waiting for it.
  takeWorker(state).reset();
  writeOutEveryFile();
  std::lock_guard<std::mutex> lock(state.workerMutex);
  if (!state.running.load() && state.pinned) {
    Platform::unpinOwnModule();
    state.pinned = false;
  }
}

void holdFlusherForFork() { flusherState().workerMutex.lock(); }

void abandonFlusherInChild() {
  FlusherState& state = flusherState();
  if (state.worker) state.abandoned.push_back(std::move(state.worker));
  state.running.store(false);
}

void releaseFlusherAfterFork() noexcept { flusherState().workerMutex.unlock(); }

// A forked child's copies of its parent's workers are given up, never
// destroyed: their threads are not in this process.
void releaseFlusherState() noexcept {
  stopFlusher();
  if (!releaseOpenFilesState()) return;
  FlusherState* current = currentFlusherState.load(std::memory_order_acquire);
  if (current == nullptr) return;
  for (auto& worker : current->abandoned) static_cast<void>(worker.release());
  currentFlusherState.store(nullptr, std::memory_order_release);
  delete current;
}

}  // namespace QuorvixLog::Files
