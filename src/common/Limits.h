// The limits the library sets on hostile input, tied to the public header's
// QX_LOG_MAX_* macros by the exports (static_assert).
#pragma once

#include <cstddef>

namespace QuorvixLog {

// A fully qualified name ("/a/b") is at most this many bytes, and has at
// most this many components. Together they bound the memory of one branch
// of the tree (each node keeps its fully qualified name once).
constexpr std::size_t maxNameLength = 4096;
constexpr std::size_t maxNameDepth = 1024;

// A configuration file larger than this is refused before it is read.
constexpr std::size_t maxConfigFileSize = 1u << 20;

}  // namespace QuorvixLog
