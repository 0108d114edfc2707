/*
 * Keeps one optional text per thread, so a failure on one thread never replaces another's message
 * and no lock is needed.
 */
#include "interface/LastError.h"

#include <optional>

namespace QuorvixLog {
namespace {
thread_local std::optional<std::string> threadLastError;
}

void setLastErrorMessage(std::string text) { threadLastError = std::move(text); }

std::string_view lastErrorMessage() noexcept {
  if (!threadLastError) return std::string_view("", 0);
  return *threadLastError;
}

}  // namespace QuorvixLog
