// The file sinks behind the output file settings, shared per file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace spdlog::sinks {
class sink;
}  // namespace spdlog::sinks

namespace QuorvixLog {

using SinkPtr = std::shared_ptr<spdlog::sinks::sink>;

// Each factory keeps a cache of weak references keyed by the exact file name
// (no path normalisation: "log.txt" and "./log.txt" are two sinks), guarded
// by a mutex of its own. A living sink for the name is returned as it is,
// whatever the other arguments; otherwise a new sink opens the file for
// appending, creating missing directories. Opening failures throw spdlog's
// exception ("Failed opening file ... for writing"; for rotating sinks also
// the constructor's argument errors). Called with a node lock held, never
// the other way round. The file name must not be empty.
//
// Output files run the tree's outputFileHeader hook after every open (also
// after each rotation) and write its text at the top; important files have
// no such handler and a threshold of 4 (warning).
std::shared_ptr<spdlog::sinks::sink> getFileSink(std::string_view filename);
std::shared_ptr<spdlog::sinks::sink> getRotatingFileSink(std::string_view filename, std::uint64_t maxSize,
                                                         std::uint64_t maxFiles, bool rotateOnOpen);
std::shared_ptr<spdlog::sinks::sink> getImportantFileSink(std::string_view filename);
std::shared_ptr<spdlog::sinks::sink> getImportantRotatingFileSink(std::string_view filename, std::uint64_t maxSize,
                                                                  std::uint64_t maxFiles, bool rotateOnOpen);

}  // namespace QuorvixLog
