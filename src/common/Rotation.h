// When a log file is renamed away and begun afresh, and which values a
// rotating file accepts: one type from the option text and the setters to the
// writer, and one source of the refusals for the file outputs and for
// quorvixlog-check.
#pragma once

#include <cstdint>

namespace QuorvixLog {

constexpr std::uint64_t maxRotatedFileCount = 200000;

struct Rotation {
  // Bytes a file may hold, header included; a line that would take it past
  // this starts a new file (unless the file is empty).
  std::uint64_t maxSize = 0;
  // How many renamed files are kept (name.1.ext ... name.N.ext); 0 keeps
  // none: the file is begun afresh in place.
  std::uint64_t maxFiles = 0;
  // A file that holds anything when it is opened is rotated at once.
  bool rotateOnOpen = false;

  // The refusal text for a rotating file of these values, or nullptr when
  // they are accepted.
  constexpr const char* refusal() const {
    if (maxSize == 0) return "rotating sink constructor: max_size arg cannot be zero";
    if (maxFiles > maxRotatedFileCount) return "rotating sink constructor: max_files arg cannot exceed 200000";
    return nullptr;
  }
};

static_assert(Rotation{1, maxRotatedFileCount}.refusal() == nullptr && Rotation{1, maxRotatedFileCount + 1}.refusal(),
              "the text states the limit");

}  // namespace QuorvixLog
