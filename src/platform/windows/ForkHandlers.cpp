/*
 * Ignores the three callbacks, as Windows has no fork.
 */
#include "platform/ForkHandlers.h"

namespace QuorvixLog::Platform {

void registerForkHandlers(void (*)(), void (*)(), void (*)()) noexcept {}

}  // namespace QuorvixLog::Platform
