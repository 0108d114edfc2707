#include "files/Flusher.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/OpenFiles.h"
#include "common/ReleasableState.h"
#include "platform/Module.h"
#include "platform/Process.h"

namespace QuorvixLog::Files {
namespace {

constexpr std::chrono::seconds flushInterval{1};
// While full buffers come, the worker looks for them this often, and keeps
// looking until none came for pollFor.
constexpr std::chrono::microseconds pollInterval{30};
constexpr std::chrono::milliseconds pollFor{20};

// Made on first use. Nothing destroys it at process exit; releaseFlusherState deletes it at unload, once no file is
// left. workerMutex's place in the lock order, and wakeMutex's: OpenFiles.h.
struct FlusherState {
  std::mutex workerMutex;
  std::unique_ptr<std::thread> worker;
  // A forked child's copy of the parent's worker, whose thread is not in the
  // child: kept (not destroyed, not joined) and reachable.
  std::vector<std::unique_ptr<std::thread>> abandoned;
  std::atomic<bool> running{false};
  bool pinned = false;

  // A file handed a full buffer over since the worker last looked. While
  // buffers keep coming the worker looks every pollInterval and the files
  // need not wake it: a wake costs the calling thread a system call, and
  // often its processor, since the woken thread tends to run where it was
  // woken.
  std::atomic<bool> handedOver{false};
  std::atomic<bool> polling{false};
  // Woken from its sleep; a worker runs while its generation is current.
  std::mutex wakeMutex;
  std::condition_variable wakeSignal;
  bool woken = false;
  std::uint64_t generation = 0;
};

std::atomic<FlusherState*> currentFlusherState{nullptr};

FlusherState& flusherState() { return stateMadeOnFirstUse(currentFlusherState); }

// Full buffers are written when handed over, everything else once a second.
// The worker polls while buffers come, and sleeps until woken once none came
// for a while. Buffers handed over while it wrote are written at once: a
// file filled faster than one buffer a poll would otherwise leave its
// callers every buffer full, and them to write.
void runFlusher(FlusherState& state, std::uint64_t generation) {
  using Clock = std::chrono::steady_clock;
  auto nextRound = Clock::now() + flushInterval;
  auto lastHandOver = Clock::now();
  bool behind = false;
  std::unique_lock<std::mutex> lock(state.wakeMutex);
  for (;;) {
    const bool polling = state.polling.load();
    const auto until = behind    ? Clock::now()
                       : polling ? std::min(nextRound, Clock::now() + pollInterval)
                                 : nextRound;
    state.wakeSignal.wait_until(lock, until, [&] { return state.woken || state.generation != generation; });
    if (state.generation != generation) return;
    state.woken = false;
    lock.unlock();
    const auto now = Clock::now();
    if (state.handedOver.exchange(false)) {
      state.polling.store(Platform::shortTimedWaitsAreFine());
      lastHandOver = now;
      writeFullBuffersOfEveryFile();
      behind = state.handedOver.load();
    } else if (polling && now - lastHandOver < pollFor) {
      // Lanes fill between their calls for it (LogFile.h).
      writeFullBuffersOfEveryFile();
    } else if (polling) {
      state.polling.store(false);
      // A file that handed over while polling was still set did not wake us.
      if (state.handedOver.load()) state.polling.store(true);
    }
    if (now >= nextRound) {
      writeOutEveryFile();
      nextRound = now + flushInterval;
    }
    lock.lock();
  }
}

std::unique_ptr<std::thread> takeWorker(FlusherState& state) {
  std::lock_guard<std::mutex> lock(state.workerMutex);
  state.running.store(false);
  {
    std::lock_guard<std::mutex> wake(state.wakeMutex);
    ++state.generation;
  }
  state.wakeSignal.notify_all();
  return std::move(state.worker);
}

void startWorker(FlusherState& state) {
  state.pinned = Platform::pinOwnModule();
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> wake(state.wakeMutex);
    generation = state.generation;
  }
  // It starts looking: it is started for a file that fills buffers.
  state.polling.store(Platform::shortTimedWaitsAreFine());
  state.worker = std::make_unique<std::thread>([&state, generation] {
    Platform::keepTimedWaitsShort();
    runFlusher(state, generation);
  });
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

void wakeFlusher() noexcept {
  FlusherState& state = flusherState();
  // Paired with the worker's store of polling and load of handedOver: one of
  // the two sees the other's store.
  state.handedOver.store(true);
  if (state.polling.load()) return;
  {
    std::lock_guard<std::mutex> lock(state.wakeMutex);
    if (state.woken) return;
    state.woken = true;
  }
  state.wakeSignal.notify_one();
}

void stopFlusher() noexcept {
  FlusherState& state = flusherState();
  // Joined outside the lock: the worker's last round may be waiting for it.
  std::unique_ptr<std::thread> worker = takeWorker(state);
  if (worker && worker->joinable()) worker->join();
  worker.reset();
  writeOutEveryFile();
  std::lock_guard<std::mutex> lock(state.workerMutex);
  if (!state.running.load() && state.pinned) {
    Platform::unpinOwnModule();
    state.pinned = false;
  }
}

void holdFlusherForFork() { flusherState().workerMutex.lock(); }

void holdFlusherWakeForFork() { flusherState().wakeMutex.lock(); }

void releaseFlusherWakeAfterFork() noexcept { flusherState().wakeMutex.unlock(); }

void abandonFlusherInChild() {
  FlusherState& state = flusherState();
  if (state.worker) state.abandoned.push_back(std::move(state.worker));
  state.running.store(false);
  // Lines the parent handed over are the parent's to write.
  state.woken = false;
  state.handedOver.store(false);
  state.polling.store(false);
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
