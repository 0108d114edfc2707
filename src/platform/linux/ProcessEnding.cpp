/*
 * Answers false at every call, whatever state the process is in.
 */
#include "platform/ProcessEnding.h"

namespace QuorvixLog::Platform {

bool processIsEnding() noexcept { return false; }

}  // namespace QuorvixLog::Platform
