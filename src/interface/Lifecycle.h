// Initialisation, shut-down and configuration of the library as a whole. Each
// runs with libraryMutex held; the exports hold it through their frames.
#pragma once

#include <string_view>

namespace QuorvixLog {

struct LibraryState;
struct ConfigurationRun;

// 0 to go on (after logging the deprecation warning when not initialised), or
// code 6 with its message when initialisation is enforced and missing.
int checkInitialized(LibraryState& state);

// Parses the options, reads the automatic file beside the executable unless
// the options turn it off, applies the result and counts one initialisation.
// A failure leaves the count and the enforcement flag as they were.
int initializeLibrary(LibraryState& state, std::string_view options);

// With log-crash-handler in the options, initialisation and configuration
// turn the crash handler on or off (crash/CrashHandler.h); without it they
// leave it as it is. The last successful deinitialisation removes it.

// Counts one initialisation down. The last one is refused with code 7 while
// logger handles are held, listing them in a warning on the root logger.
int deinitializeLibrary(LibraryState& state);

// Applies a parsed run without counting it as initialisation; the run's
// enforcement flag replaces the library's.
int configureLibrary(LibraryState& state, const ConfigurationRun& run);

}  // namespace QuorvixLog
