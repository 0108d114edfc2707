// Internal invariant checks. A violated check writes "Assertion violated" (and
// ": detail" when given) to standard error and stops at a debugger break. No
// input accepted by the interface reaches them.
#pragma once

namespace QuorvixLog {

[[noreturn]] void assertionViolated(const char* detail) noexcept;

inline void assertInvariant(bool condition, const char* detail = nullptr) noexcept {
  if (!condition) assertionViolated(detail);
}

}  // namespace QuorvixLog
