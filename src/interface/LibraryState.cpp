/*
 * Owns the library mutex and the single state it guards; the state is made on the first
 * libraryState() call.
 */
#include "interface/LibraryState.h"

#include "common/Lasting.h"

namespace QuorvixLog {
namespace {
std::mutex theLibraryMutex;  // constexpr constructor: constant-initialised
}

LibraryState::~LibraryState() {
  // Subscriptions go first, so that nodes destroyed with the handles below find no subscribers to
  // notify.
  subscriptions.clear();
  sinkHandles.clear();
  loggerHandles.clear();
}

std::mutex& libraryMutex() noexcept { return theLibraryMutex; }

LibraryState& libraryState() {
  static Lasting<LibraryState> state;
  return *state;
}

}  // namespace QuorvixLog
