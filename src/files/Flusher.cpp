#include "files/Flusher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include <spdlog/details/periodic_worker.h>

#include "files/LogFile.h"
#include "platform/ForkHandlers.h"
#include "platform/ModulePin.h"

namespace QuorvixLog::Files {
namespace {

constexpr std::chrono::seconds flushInterval{1};

// Never destroyed: files may leave the list after static destruction began.
struct FlusherState {
  std::mutex mutex;
  std::vector<LogFile*> files;
  std::unique_ptr<spdlog::details::periodic_worker> worker;
  // A forked child's copy of the parent's worker, whose thread is not in the
  // child: kept (not destroyed, not joined) and reachable.
  std::vector<std::unique_ptr<spdlog::details::periodic_worker>> abandoned;
  std::atomic<bool> running{false};
  bool pinned = false;
  bool forkHandlersRegistered = false;
};

FlusherState& flusherState() {
  static FlusherState* const state = new FlusherState;
  return *state;
}

void flushEveryFile() {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (LogFile* file : state.files) file->flushInBackground();
}

void holdFilesBeforeFork() {
  FlusherState& state = flusherState();
  state.mutex.lock();
  for (LogFile* file : state.files) file->holdForFork();
}

void releaseFiles(bool inChild) {
  FlusherState& state = flusherState();
  for (LogFile* file : state.files) file->releaseAfterFork(inChild);
  state.mutex.unlock();
}

void releaseFilesInParent() { releaseFiles(false); }

void releaseFilesInChild() {
  FlusherState& state = flusherState();
  if (state.worker) state.abandoned.push_back(std::move(state.worker));
  state.running.store(false);
  releaseFiles(true);
}

std::unique_ptr<spdlog::details::periodic_worker> takeWorker(FlusherState& state) {
  std::lock_guard<std::mutex> lock(state.mutex);
  state.running.store(false);
  return std::move(state.worker);
}

// Unload and exit: the thread stops before the code goes, then whatever is
// buffered is written out where no other thread holds the file.
struct FlusherStopAtUnload {
  ~FlusherStopAtUnload() {
    FlusherState& state = flusherState();
    // A pinned module is unloaded only at process exit, where Windows has
    // ended the thread already: joining or locking could wait forever.
    if (state.pinned) return;
    takeWorker(state).reset();
    std::unique_lock<std::mutex> lock(state.mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    for (LogFile* file : state.files) file->flushAtExit();
  }
};
FlusherStopAtUnload flusherStopAtUnload;

}  // namespace

void registerWithFlusher(LogFile& file) {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.files.push_back(&file);
}

void unregisterFromFlusher(LogFile& file) noexcept {
  FlusherState& state = flusherState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.files.erase(std::remove(state.files.begin(), state.files.end(), &file), state.files.end());
}

void ensureFlusherRunning() {
  FlusherState& state = flusherState();
  if (state.running.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.running.load(std::memory_order_relaxed)) return;
  if (!state.forkHandlersRegistered) {
    Platform::registerForkHandlers(holdFilesBeforeFork, releaseFilesInParent, releaseFilesInChild);
    state.forkHandlersRegistered = true;
  }
  state.pinned = Platform::pinOwnModule();
  state.worker = std::make_unique<spdlog::details::periodic_worker>(flushEveryFile, flushInterval);
  state.running.store(true, std::memory_order_release);
}

void stopFlusher() noexcept {
  FlusherState& state = flusherState();
  // Destroyed outside the lock: the worker's last round may be waiting for it.
  takeWorker(state).reset();
  flushEveryFile();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.running.load() && state.pinned) {
    Platform::unpinOwnModule();
    state.pinned = false;
  }
}

}  // namespace QuorvixLog::Files
