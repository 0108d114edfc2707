// A buffer is filled on one processor after another processor read it (the
// thread that wrote it to the file, or merged it): without this, every cache
// line a record fills would first be fetched back, at a third of the
// record's cost, and the lock released after the copy would wait for those
// fetches. Asked for a few records ahead, the lines are there when they are
// filled.
#pragma once

#include <algorithm>
#include <cstddef>

namespace QuorvixLog::Files {

// next: where the next record goes; limit: the buffer's end.
inline void prefetchForWriting(const char* next, const char* limit) noexcept {
  constexpr std::ptrdiff_t cacheLine = 64;
  const char* end = std::min(next + 8 * cacheLine, limit);
  for (const char* at = next + 4 * cacheLine; at < end; at += cacheLine) {
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's prefetch asks to read unless every target processor
    // has this instruction; older ones take it as a no-op.
    asm volatile("prefetchw %0" ::"m"(*at));
#else
    __builtin_prefetch(at, 1);
#endif
  }
}

}  // namespace QuorvixLog::Files
