#include "files/Flusher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// periodic_worker.h uses SPDLOG_API without including where it is defined.
#include <spdlog/common.h>
#include <spdlog/details/periodic_worker.h>

#include "files/LogFile.h"
#include "platform/Module.h"
#include "platform/Process.h"

namespace QuorvixLog::Files {
namespace {

constexpr std::chrono::seconds flushInterval{1};

// Made with the first file. Nothing destroys it at process exit, so threads
// that still log then find it whole; releaseFlusherState deletes it at
// unload, once no file is left.
//
// Lock order: workerMutex, then listMutex, then the sinks' locks, then the
// files' locks. A record holds a sink's and a file's lock and may want the
// worker started: it only tries workerMutex, never waits for it.
struct FlusherState {
  std::mutex workerMutex;
  std::unique_ptr<spdlog::details::periodic_worker> worker;
  // A forked child's copy of the parent's worker, whose thread is not in the
  // child: kept (not destroyed, not joined) and reachable.
  std::vector<std::unique_ptr<spdlog::details::periodic_worker>> abandoned;
  std::atomic<bool> running{false};
  bool pinned = false;

  std::mutex listMutex;
  bool forkHandlersRegistered = false;
  std::vector<LogFile*> files;
  std::vector<std::mutex*> sinkLocks;
};

std::atomic<FlusherState*> currentFlusherState{nullptr};

FlusherState& flusherState() {
  FlusherState* state = currentFlusherState.load(std::memory_order_acquire);
  if (state != nullptr) return *state;
  auto fresh = std::make_unique<FlusherState>();
  if (currentFlusherState.compare_exchange_strong(state, fresh.get(), std::memory_order_acq_rel))
    return *fresh.release();
  return *state;
}

// Around fork every lock of the way of a record through a file sink is
// held, so the child finds them free whatever its other threads were doing.
void holdEverythingBeforeFork() {
  FlusherState& state = flusherState();
  state.workerMutex.lock();
  state.listMutex.lock();
  for (std::mutex* sinkLock : state.sinkLocks) sinkLock->lock();
  for (LogFile* file : state.files) file->holdForFork();
}

void releaseEverything(bool inChild) {
  FlusherState& state = flusherState();
  for (LogFile* file : state.files) file->releaseAfterFork(inChild);
  for (std::mutex* sinkLock : state.sinkLocks) sinkLock->unlock();
  state.listMutex.unlock();
  state.workerMutex.unlock();
}

void releaseEverythingInParent() { releaseEverything(false); }

void releaseEverythingInChild() {
  FlusherState& state = flusherState();
  if (state.worker) state.abandoned.push_back(std::move(state.worker));
  state.running.store(false);
  releaseEverything(true);
}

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

template <typename T>
void eraseFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// The handlers are in place before any line of any file exists, so no fork
// can find a file's or a sink's lock taken without them.
void registerWithFlusher(LogFile& file) {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  if (!state.forkHandlersRegistered) {
    Platform::registerForkHandlers(holdEverythingBeforeFork, releaseEverythingInParent, releaseEverythingInChild);
    state.forkHandlersRegistered = true;
  }
  state.files.push_back(&file);
}

void unregisterFromFlusher(LogFile& file) noexcept {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  eraseFrom(state.files, &file);
}

void registerSinkLock(std::mutex& sinkLock) {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  state.sinkLocks.push_back(&sinkLock);
}

void unregisterSinkLock(std::mutex& sinkLock) noexcept {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  eraseFrom(state.sinkLocks, &sinkLock);
}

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

void writeOutEveryFile() noexcept {
  FlusherState* state = currentFlusherState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  std::lock_guard<std::mutex> lock(state->listMutex);
  for (LogFile* file : state->files) file->flushInBackground();
}

void writeOutWithoutWaiting() noexcept {
  FlusherState* state = currentFlusherState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  std::unique_lock<std::mutex> lock(state->listMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (LogFile* file : state->files) file->writeOutIfFree();
}

// A forked child's copies of its parent's workers are given up, never
// destroyed: their threads are not in this process.
void releaseFlusherState() noexcept {
  stopFlusher();
  FlusherState* current = currentFlusherState.load(std::memory_order_acquire);
  if (current == nullptr) return;
  FlusherState& state = *current;
  {
    std::lock_guard<std::mutex> lock(state.listMutex);
    if (!state.files.empty() || !state.sinkLocks.empty()) return;
  }
  for (auto& worker : state.abandoned) static_cast<void>(worker.release());
  currentFlusherState.store(nullptr, std::memory_order_release);
  delete &state;
}

}  // namespace QuorvixLog::Files
