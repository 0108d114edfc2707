/*
 * Pins nothing and reports false, so unpinning has nothing to undo.
 */
#include "platform/Module.h"

namespace QuorvixLog::Platform {

bool pinOwnModule() noexcept { return false; }
void unpinOwnModule() noexcept {}

}  // namespace QuorvixLog::Platform
