#include "platform/ProcessEnd.h"

namespace QuorvixLog::Platform {

// DllMain tells exit from unload by itself.
void watchProcessExit() noexcept {}

}  // namespace QuorvixLog::Platform
