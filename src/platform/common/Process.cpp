/*
 * Runs at most one of the installed end handlers: whichever end is reported first sets a shared
 * flag, and later reports return at once.
 */
#include "platform/Process.h"

#include <atomic>

namespace QuorvixLog::Platform {
namespace {

ProcessEndHandlers installedProcessEndHandlers;
std::atomic<bool> processEndHandled{false};

}  // namespace

void installProcessEndHandlers(const ProcessEndHandlers& handlers) noexcept { installedProcessEndHandlers = handlers; }

void libraryDetached(bool processEnding) noexcept {
  // The flag is set before the handler is looked up, so an end without a handler still counts as
  // handled.
  if (processEndHandled.exchange(true)) return;
  const auto handler = processEnding ? installedProcessEndHandlers.atExit : installedProcessEndHandlers.atUnload;
  if (handler != nullptr) handler();
}

void processKilled() noexcept {
  if (processEndHandled.exchange(true)) return;
  if (installedProcessEndHandlers.atProcessKilled != nullptr) installedProcessEndHandlers.atProcessKilled();
}

}  // namespace QuorvixLog::Platform
