// Reports the loggers that exist already to one new subscriber.
#pragma once

#include "QuorvixLog.h"

namespace QuorvixLog {

// With libraryMutex held: calls onLoggerCreated for every living logger, depth
// first and pre-order from the root (empty name first, parents before their
// children, children in the order of their parent's map).
void reportExistingLoggers(void* userData, QX_LOG_LoggerTreeCallback onLoggerCreated);

}  // namespace QuorvixLog
