// The file sinks behind the output file settings, shared per file name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/SinkPtr.h"

namespace QuorvixLog {

// Each factory keeps a cache of weak references keyed by the file's
// Platform::fileKey (absolute and normal: "log.txt" and "./log.txt" are one
// sink), guarded by a mutex of its own. A living sink for the file is
// returned as it is, whatever the other arguments; otherwise a new sink is
// made over the process's one writer of that file (src/files/), which opens
// it for appending, creating missing directories. Opening failures throw
// spdlog's exception ("Failed opening file ... for writing"; for rotating
// sinks also the argument refusals). Called with a node lock held, never the
// other way round. The file name must not be empty.
//
// Output files write the tree's outputFileHeader text at the top of every
// file they open (also after each rotation and reopening); important files
// write none and have a threshold of 4 (warning). Output file and important
// file on one file share its writer: whole lines, one rotation.
SinkPtr getFileSink(std::string_view filename);
SinkPtr getRotatingFileSink(std::string_view filename, std::uint64_t maxSize,
                                                         std::uint64_t maxFiles, bool rotateOnOpen);
SinkPtr getImportantFileSink(std::string_view filename);
SinkPtr getImportantRotatingFileSink(std::string_view filename, std::uint64_t maxSize,
                                                                  std::uint64_t maxFiles, bool rotateOnOpen);

}  // namespace QuorvixLog
