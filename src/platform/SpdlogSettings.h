// Compile-time settings of the spdlog and fmt copy inside the library.
// Force-included into every translation unit that may see spdlog, so that
// all of them agree (a mismatch would be an ODR violation).
#pragma once

#define FMT_HEADER_ONLY 1
#define SPDLOG_FMT_EXTERNAL 1
#define SPDLOG_DISABLE_DEFAULT_LOGGER 1
#define SPDLOG_EOL "\r\n"
// Indexed by the library's level numbers 0..7; index 8 keeps "Off" so that no
// level number up to 8 reads past the table.
#define SPDLOG_LEVEL_NAMES \
  { "Verbose ", "Trace   ", "Debug   ", "Info    ", "Warning ", "Error   ", "Critical", "Meta    ", "Off" }
#define SPDLOG_SHORT_LEVEL_NAMES { "V", "T", "D", "I", "W", "E", "C", "M", "O" }
// Windows: log files are opened non-inheritable, so that a client's child
// process cannot hold a handle that would block renaming them at rotation.
#ifdef _WIN32
#define SPDLOG_PREVENT_CHILD_FD 1
// <windows.h> without the min and max macros that break std::min and fmt,
// whichever file of a unity batch includes it first.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#endif
