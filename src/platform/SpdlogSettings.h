// Compile-time settings of the spdlog and fmt copy inside the library.
// Force-included into every translation unit that may see spdlog, so that
// all of them agree (a mismatch would be an ODR violation).
#pragma once

#define FMT_HEADER_ONLY 1
#define SPDLOG_FMT_EXTERNAL 1
#define SPDLOG_DISABLE_DEFAULT_LOGGER 1
#define SPDLOG_EOL "\r\n"
#include "../common/PrintedLevelNames.h"
#define SPDLOG_LEVEL_NAMES QX_PRINTED_LEVEL_NAMES
#define SPDLOG_SHORT_LEVEL_NAMES QX_SHORT_LEVEL_NAMES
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
