// The process-wide console sinks shared by every node with console output on.
#pragma once

#include <vector>

#include "common/ConsoleChoices.h"
#include "common/SinkPtr.h"

namespace QuorvixLog {

// The sinks a node with that console output and colour joins, made once, on
// first use, and kept until the process ends; empty for Off. In this order:
// standard output (Both: every record; Split: below warning only), standard
// error (threshold 4, warning), and on Windows the debugger output (every
// record, never coloured). Both and Split of one colour share the standard
// error sink; the stream sinks share spdlog's console lock.
const std::vector<SinkPtr>& consoleSinks(ConsoleOutput output, ConsoleColor color);

}  // namespace QuorvixLog
