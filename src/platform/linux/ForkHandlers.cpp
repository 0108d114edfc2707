/*
 * Passes the callbacks to pthread_atfork, which runs prepare before a fork and the others after
 * it.
 */
#include "platform/ForkHandlers.h"

#include <pthread.h>

namespace QuorvixLog::Platform {

void registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) noexcept {
  pthread_atfork(prepare, parent, child);
}

}  // namespace QuorvixLog::Platform
