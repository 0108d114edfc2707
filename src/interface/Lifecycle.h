// Initialisation state checks.
#pragma once

namespace QuorvixLog {

struct LibraryState;

// With libraryMutex held: 0 to go on (after logging the deprecation warning
// when not initialised), or code 6 with its message when initialisation is
// enforced and missing.
int checkInitialized(LibraryState& state);

}  // namespace QuorvixLog
