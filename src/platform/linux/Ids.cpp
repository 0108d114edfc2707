#include "platform/Ids.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace QuorvixLog::Platform {
namespace {

std::atomic<std::uint32_t> cachedProcessId{0};

void refreshAfterFork() noexcept {
  cachedProcessId.store(static_cast<std::uint32_t>(::getpid()), std::memory_order_relaxed);
}

// The fork handler is registered before the first id is cached: a fork that
// happens before that finds nothing cached, and the child reads its own id.
bool startCachingProcessId() noexcept {
  ::pthread_atfork(nullptr, nullptr, &refreshAfterFork);
  refreshAfterFork();
  return true;
}

}  // namespace

std::uint32_t currentProcessId() noexcept {
  static const bool caching = startCachingProcessId();
  (void)caching;
  return cachedProcessId.load(std::memory_order_relaxed);
}

}  // namespace QuorvixLog::Platform
