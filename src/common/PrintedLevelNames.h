/* The level names printed in log lines, indexed by level number: the one
   table behind the library's line format and spdlog's "%l" and "%L" (for the
   sinks that keep spdlog's own formatter). Index 8 is never a record's level;
   it keeps a name there so that no number up to 8 reads past the end.
   Macros only, since spdlog's settings (src/platform/SpdlogSettings.h)
   include it before any spdlog header is seen. */
#pragma once

#define QX_PRINTED_LEVEL_NAMES \
  { "Verbose ", "Trace   ", "Debug   ", "Info    ", "Warning ", "Error   ", "Critical", "Meta    ", "Off" }
#define QX_SHORT_LEVEL_NAMES { "V", "T", "D", "I", "W", "E", "C", "M", "O" }
