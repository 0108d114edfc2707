// What a rotating log file accepts, checked when one is created: one source
// for the file sinks and for quorvixlog-check.
#pragma once

#include <cstdint>

namespace QuorvixLog {

constexpr std::uint64_t maxRotatedFileCount = 200000;

// The refusal text for a rotating file of these values, or nullptr when they
// are accepted.
constexpr const char* rotationRefusal(std::uint64_t maxSize, std::uint64_t maxFiles) {
  if (maxSize == 0) return "rotating sink constructor: max_size arg cannot be zero";
  if (maxFiles > maxRotatedFileCount) return "rotating sink constructor: max_files arg cannot exceed 200000";
  return nullptr;
}

static_assert(rotationRefusal(1, maxRotatedFileCount) == nullptr && rotationRefusal(1, maxRotatedFileCount + 1),
              "the text states the limit");

}  // namespace QuorvixLog
