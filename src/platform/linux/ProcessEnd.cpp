// Exit or unload, decided by which of two runtime calls comes first. At exit
// the exit handlers run in reverse order of registration, and the dynamic
// loader's own handler, registered before main, runs the destructor
// functions of every loaded object last. So the exit handler is registered
// only once the library is in use, which is after that (registering it as the
// library loads would put it behind the loader's handler for a library the
// program links). At dlclose the library's destructor functions run first,
// and then its exit handlers.
#include "platform/ProcessEnd.h"

#include <atomic>

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dsoHandle);
extern "C" void* __dso_handle;

namespace QuorvixLog::Platform {
namespace {

std::atomic<bool> exitHandlerRegistered{false};

void onExitHandlers(void*) { libraryDetached(true); }

__attribute__((destructor)) void onDestructorFunctions() { libraryDetached(false); }

}  // namespace

// __cxa_atexit with this object's handle, not atexit: some sanitizer runtimes
// register atexit functions for the whole process, which would then run after
// an unload, into unmapped code.
void watchProcessExit() noexcept {
  if (exitHandlerRegistered.exchange(true)) return;
  __cxa_atexit(&onExitHandlers, nullptr, &__dso_handle);
}

}  // namespace QuorvixLog::Platform
