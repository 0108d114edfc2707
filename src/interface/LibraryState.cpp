#include "interface/LibraryState.h"

#include <atomic>

namespace QuorvixLog {
namespace {
std::mutex theLibraryMutex;  // constexpr constructor: constant-initialised
// Constant-initialised and trivially destructible: still readable after every
// other static of the library is gone.
std::atomic<bool> stateDestroyed{false};
}  // namespace

LibraryState::~LibraryState() {
  stateDestroyed.store(true);
  subscriptions.clear();
  sinkHandles.clear();
  loggerHandles.clear();
}

std::mutex& libraryMutex() noexcept { return theLibraryMutex; }

bool libraryStateDestroyed() noexcept { return stateDestroyed.load(); }

LibraryState& libraryState() {
  static LibraryState state;
  return state;
}

}  // namespace QuorvixLog
