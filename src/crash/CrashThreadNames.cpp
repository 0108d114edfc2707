#include "crash/CrashThreadNames.h"

#include <atomic>
#include <mutex>

namespace QuorvixLog::Crash {
namespace {

// One name under a sequence count: odd while a writer changes it, so a
// reader that sees the count change or odd knows its copy may be torn.
struct ThreadNameEntry {
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::uint64_t> threadId{0};  // 0: free
  std::atomic<std::uint8_t> size{0};
  std::atomic<char> name[threadNameWidth] = {};
};

// Static storage without a destructor's work: usable until the process ends.
ThreadNameEntry threadNameTable[threadNameEntries];
std::mutex threadNameWriters;

void rewrite(ThreadNameEntry& entry, std::uint64_t threadId, std::string_view name) noexcept {
  entry.sequence.fetch_add(1, std::memory_order_acq_rel);
  const std::size_t size = name.size() < threadNameWidth ? name.size() : threadNameWidth;
  for (std::size_t i = 0; i < size; ++i) entry.name[i].store(name[i], std::memory_order_relaxed);
  entry.size.store(static_cast<std::uint8_t>(size), std::memory_order_relaxed);
  entry.threadId.store(threadId, std::memory_order_relaxed);
  entry.sequence.fetch_add(1, std::memory_order_release);
}

ThreadNameEntry* entryOf(std::uint64_t threadId) noexcept {
  for (ThreadNameEntry& entry : threadNameTable)
    if (entry.threadId.load(std::memory_order_relaxed) == threadId) return &entry;
  return nullptr;
}

}  // namespace

void rememberThreadName(std::uint64_t threadId, std::string_view name) noexcept {
  if (threadId == 0) return;
  std::lock_guard<std::mutex> lock(threadNameWriters);
  ThreadNameEntry* entry = entryOf(threadId);
  if (entry == nullptr) entry = entryOf(0);
  if (entry != nullptr) rewrite(*entry, threadId, name);
}

void forgetThreadName(std::uint64_t threadId) noexcept {
  if (threadId == 0) return;
  std::lock_guard<std::mutex> lock(threadNameWriters);
  if (ThreadNameEntry* entry = entryOf(threadId)) rewrite(*entry, 0, {});
}

bool appendThreadName(std::uint64_t threadId, FixedText& out) noexcept {
  if (threadId == 0) return false;
  for (ThreadNameEntry& entry : threadNameTable) {
    const std::uint32_t before = entry.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0 || entry.threadId.load(std::memory_order_relaxed) != threadId) continue;
    char copy[threadNameWidth];
    const std::size_t size = entry.size.load(std::memory_order_relaxed);
    // Acquiring loads: the second look at the count cannot move before them.
    for (std::size_t i = 0; i < size; ++i) copy[i] = entry.name[i].load(std::memory_order_acquire);
    if (entry.sequence.load(std::memory_order_relaxed) != before) return false;
    out.append(std::string_view(copy, size));
    return true;
  }
  return false;
}

}  // namespace QuorvixLog::Crash
