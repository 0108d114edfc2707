// Handlers around fork, for state that a child must not inherit half-way.
#pragma once

namespace QuorvixLog::Platform {

// Registers the three handlers with the system's fork (pthread_atfork): the
// first runs in the forking thread before the fork, the second in the
// parent and the third in the child after it. Call once. Windows has no
// fork: nothing is registered.
void registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) noexcept;

}  // namespace QuorvixLog::Platform
