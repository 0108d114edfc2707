// When a log file is renamed away and begun afresh.
#pragma once

#include <cstdint>

namespace QuorvixLog::Files {

struct RotationPolicy {
  // Bytes a file may hold, header included; a line that would take it past
  // this starts a new file (unless the file is empty).
  std::uint64_t maxSize = 0;
  // How many renamed files are kept (name.1.ext ... name.N.ext); 0 keeps
  // none: the file is begun afresh in place.
  std::uint64_t maxFiles = 0;
  // A file that holds anything when it is opened is rotated at once.
  bool rotateOnOpen = false;
};

// Throws spdlog's exception with the refusal of common/RotationLimits.h for
// values a rotating file does not accept.
void checkRotationPolicy(const RotationPolicy& policy);

}  // namespace QuorvixLog::Files
