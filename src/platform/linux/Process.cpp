#include "platform/Process.h"

#include <sys/prctl.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <system_error>

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dsoHandle);
// Without "C": the compiler declares it so itself in a file where a static
// object needs a destructor registered, and a variable's name is the same
// either way.
extern void* __dso_handle;

namespace QuorvixLog::Platform {
namespace {

// Exit or unload, decided by which of two runtime calls comes first. At exit
// the exit handlers run in reverse order of registration, and the dynamic
// loader's own handler, registered before main, runs the destructor
// functions of every loaded object last. So the exit handler is registered
// only once the library is in use, which is after that (registering it as the
// library loads would put it behind the loader's handler for a library the
// program links). At dlclose the library's destructor functions run first,
// and then its exit handlers.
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

void registerForkHandlers(void (*prepare)(), void (*parent)(), void (*child)()) noexcept {
  pthread_atfork(prepare, parent, child);
}

std::filesystem::path executablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

bool shortTimedWaitsAreFine() noexcept { return true; }

void keepTimedWaitsShort() noexcept { static_cast<void>(::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL)); }

void breakIntoDebugger() noexcept {
  std::raise(SIGTRAP);
  std::abort();  // SIGTRAP may be ignored
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace QuorvixLog::Platform
