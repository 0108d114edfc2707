// The console sinks that differ between systems: the process's standard
// output and standard error, and a debugger's output window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/ConsoleChoices.h"
#include "common/LogLevels.h"

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog::Platform {

// Each writes every formatted record to the stream as it is at the time of
// the write, so that a stream the program redirects later (to a file, a pipe,
// a test's capture) gets the records from then on. Both share spdlog's
// console lock. The bytes arrive as formatted: the CR LF line end is not
// translated again.
//
// Colour: the formatter marks the level part of the line (spdlog's colour
// range); with colour it is wrapped in the level's colour, and every other
// byte stays as formatted. Auto colours when the stream is a terminal at the
// time of the write (Linux: isatty, TERM set and not "dumb"; Windows: a
// console handle) and NO_COLOR is unset or empty; On colours also into files
// and pipes (as ANSI escapes); Off never.
//
// Windows: a console handle gets the text as UTF-16 through WriteConsoleW,
// so UTF-8 shows whatever the console's code page, and colour as console
// text attributes; anything else (a file, a pipe) gets the bytes unchanged.
std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink(ConsoleColor color);
std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink(ConsoleColor color);

// Windows: a sink that hands each formatted line to OutputDebugStringA, only
// while IsDebuggerPresent reports a debugger (nothing is formatted otherwise).
// Linux has no debugger output channel: the result is empty there, and the
// console list holds the standard output and standard error sinks only.
std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink();

// Shared by both systems (platform/common/Console.cpp).
// The ANSI escape that starts a level's colour, and the one that ends it.
std::string_view ansiLevelColor(LogLevel level) noexcept;
inline constexpr std::string_view ansiColorEnd = "\x1b[0m";
// line with its bytes [start, end) wrapped in the level's ANSI colour.
std::string ansiColoredLine(std::string_view line, std::size_t start, std::size_t end, LogLevel level);
// Whether the environment vetoes automatic colour: NO_COLOR set and not
// empty. Read once, when first asked.
bool noColorRequested() noexcept;
// Whether the colour range [start, end) of a line of size bytes is one to
// colour.
constexpr bool isColorRange(std::size_t start, std::size_t end, std::size_t size) noexcept {
  return start < end && end <= size;
}

}  // namespace QuorvixLog::Platform
