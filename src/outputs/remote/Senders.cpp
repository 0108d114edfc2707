/*
 * Keeps pointers to the live senders and to their sinks' locks in one registry, made on first
 * need, and walks them when the process forks, stops or exits. Registration and removal change the
 * lists under the registry's mutex and each walk holds it too, so a sender cannot unregister in
 * the middle of one. Stopping, draining and releasing only look the registry up and return when
 * there is none. The registry owns neither senders nor locks: each has to be unregistered before
 * its object is destroyed.
 */
#include "outputs/remote/Senders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "outputs/remote/Sender.h"
#include "platform/Process.h"

namespace QuorvixLog::Remote {
namespace {

// Made with the first sender. Nothing destroys it at exit (threads that
// still log find it whole); releaseSenderRegistry deletes it at unload.
struct SenderRegistry {
  std::mutex mutex;
  bool forkHandlersRegistered = false;
  std::vector<Sender*> senders;
  std::vector<std::mutex*> sinkLocks;
};

std::atomic<SenderRegistry*> currentSenderRegistry{nullptr};

SenderRegistry& senderRegistry() {
  SenderRegistry* registry = currentSenderRegistry.load(std::memory_order_acquire);
  if (registry != nullptr) return *registry;
  auto fresh = std::make_unique<SenderRegistry>();
  // Two threads can get here together. The loser's exchange fails and puts the winner's pointer
  // into registry, and its own fresh copy is freed on return.
  if (currentSenderRegistry.compare_exchange_strong(registry, fresh.get(), std::memory_order_acq_rel))
    return *fresh.release();
  return *registry;
}

void holdSendersBeforeFork() {
  SenderRegistry& registry = senderRegistry();
  // The locks taken here stay held when the function returns; releaseSenders unlocks them after
  // fork.
  registry.mutex.lock();
  for (std::mutex* sinkLock : registry.sinkLocks) sinkLock->lock();
  for (Sender* sender : registry.senders) sender->holdForFork();
}

void releaseSenders(bool inChild) {
  SenderRegistry& registry = senderRegistry();
  // The registry's mutex is still held, so these are the same lists that were locked before fork.
  for (Sender* sender : registry.senders) sender->releaseAfterFork(inChild);
  for (std::mutex* sinkLock : registry.sinkLocks) sinkLock->unlock();
  registry.mutex.unlock();
}

void releaseSendersInParent() { releaseSenders(false); }
void releaseSendersInChild() { releaseSenders(true); }

template <typename T>
void eraseEntry(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

void registerSender(Sender& sender) {
  SenderRegistry& registry = senderRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  if (!registry.forkHandlersRegistered) {
    Platform::registerForkHandlers(holdSendersBeforeFork, releaseSendersInParent, releaseSendersInChild);
    registry.forkHandlersRegistered = true;
  }
  registry.senders.push_back(&sender);
}

void unregisterSender(Sender& sender) noexcept {
  SenderRegistry& registry = senderRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  eraseEntry(registry.senders, &sender);
}

void registerRemoteSinkLock(std::mutex& sinkLock) {
  SenderRegistry& registry = senderRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.sinkLocks.push_back(&sinkLock);
}

void unregisterRemoteSinkLock(std::mutex& sinkLock) noexcept {
  SenderRegistry& registry = senderRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  eraseEntry(registry.sinkLocks, &sinkLock);
}

void stopEverySender() noexcept {
  SenderRegistry* registry = currentSenderRegistry.load(std::memory_order_acquire);
  if (registry == nullptr) return;
  const auto deadline = std::chrono::steady_clock::now() + Sender::drainTime;
  std::lock_guard<std::mutex> lock(registry->mutex);
  // Two loops, because finishStop joins: every thread must already be draining towards the shared
  // deadline before the first join waits.
  for (Sender* sender : registry->senders) sender->beginStop(deadline);
  for (Sender* sender : registry->senders) sender->finishStop();
}

void drainEverySender() noexcept {
  SenderRegistry* registry = currentSenderRegistry.load(std::memory_order_acquire);
  if (registry == nullptr) return;
  const auto deadline = std::chrono::steady_clock::now() + Sender::drainTime;
  std::lock_guard<std::mutex> lock(registry->mutex);
  // One deadline for all: when the first sender takes 700 ms of the 1000, the next has 300 left.
  for (Sender* sender : registry->senders) sender->waitUntilWritten(deadline);
}

void releaseSenderRegistry() noexcept {
  SenderRegistry* current = currentSenderRegistry.load(std::memory_order_acquire);
  if (current == nullptr) return;
  {
    // The inner block makes the guard unlock before delete destroys the mutex it refers to.
    std::lock_guard<std::mutex> lock(current->mutex);
    if (!current->senders.empty() || !current->sinkLocks.empty()) return;
  }
  currentSenderRegistry.store(nullptr, std::memory_order_release);
  delete current;
}

}  // namespace QuorvixLog::Remote
