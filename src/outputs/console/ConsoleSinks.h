// The process-wide console sinks shared by every node with console output on.
#pragma once

#include <vector>

#include "common/SinkPtr.h"

namespace QuorvixLog {

// Made once, on first use, and kept until the process ends, in this order:
// standard output (threshold 0), standard error (threshold 4, warning), and
// on Windows the debugger output (threshold 0). The first two share spdlog's
// console lock.
const std::vector<SinkPtr>& consoleSinks();

}  // namespace QuorvixLog
