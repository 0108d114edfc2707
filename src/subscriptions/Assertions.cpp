/*
 * Prints the broken invariant and ends the process; flushing first gets the text out before the
 * break.
 */
#include "subscriptions/Assertions.h"

#include <cstdio>

#include "platform/Process.h"

namespace QuorvixLog {

void assertionViolated(const char* detail) noexcept {
  if (detail)
    std::fprintf(stderr, "Assertion violated: %s\n", detail);
  else
    std::fprintf(stderr, "Assertion violated\n");
  std::fflush(stderr);
  Platform::breakIntoDebugger();
}

}  // namespace QuorvixLog
