/*
 * Counts initialisations and applies settings to the library as a whole. Options and the automatic
 * file are gathered into one ConfigurationRun, which is then applied; initialising also raises the
 * count, configuring does not. checkInitialized reads that count and the enforcement flag to pass,
 * warn or refuse, and deinitialising lowers the count and stops the background work at zero.
 */
#include "interface/Lifecycle.h"

#include <fmt/format.h>

#include <string>

#include "config/ConfigFileReader.h"
#include "config/ConfiguredSettings.h"
#include "config/OptionParser.h"
#include "crash/CrashHandler.h"
#include "files/Flusher.h"
#include "interface/ErrorBoundary.h"
#include "interface/LibraryState.h"
#include "outputs/remote/Senders.h"
#include "tree/LoggerNode.h"

namespace QuorvixLog {
namespace {

constexpr std::string_view deprecationWarning =
    "Calling this function without a prior call to QX_LOG_Init() is deprecated and may lead to undefined "
    "behavior in a future version of QuorvixLog.";

// One "{name} (refcount: {n})" line per registered logger handle, in registry
// order, joined by line feeds.
std::string activeLoggerLines(const LibraryState& state) {
  std::string lines;
  bool first = true;
  state.loggerHandles.forEach([&](const QX_LOG_Logger& handle) {
    if (!first) lines += '\n';
    first = false;
    lines += fmt::format("{} (refcount: {})", handle.logger->fullyQualifiedName(), handle.refcount);
  });
  return lines;
}

}  // namespace

int checkInitialized(LibraryState& state) {
  if (state.initCount > 0) return QX_LOG_RESULT_OK;
  if (state.initEnforced) {
    return failWithMessage(QX_LOG_RESULT_NOT_INITIALIZED, "Call QX_LOG_Init() before accessing loggers.");
  }
  // Nothing records that the warning was given, so each call that arrives here at count 0 logs it
  // again.
  getRootLogger()->logMessage(Level::Warning, deprecationWarning);
  return QX_LOG_RESULT_OK;
}

int initializeLibrary(LibraryState& state, std::string_view options) {
  ConfigurationRun run;
  parseOptions(run, options);
  // The options come first because they decide whether this file is read at all.
  if (run.autoConfigFile) readConfigFile(run, automaticConfigFileName, true);
  applyRun(run);
  if (run.crashHandler) Crash::setCrashHandler(*run.crashHandler);
  // Flag and count change after every step that may throw, so an exception above leaves both
  // untouched.
  state.initEnforced = run.enforceInit;
  ++state.initCount;
  return QX_LOG_RESULT_OK;
}

int deinitializeLibrary(LibraryState& state) {
  // Tested before the decrement, so an unmatched call cannot take the count below zero.
  if (state.initCount == 0) {
    return failWithMessage(QX_LOG_RESULT_NOT_INITIALIZED,
                           "QX_LOG_Deinit() should only be called after a successful QX_LOG_Init()");
  }
  // From 3 this leaves 2 and returns; only going from 1 to 0 reaches the checks below.
  if (--state.initCount > 0) return QX_LOG_RESULT_OK;
  // Only logger handles hold up the shut-down; sink handles still held do not.
  if (state.loggerHandles.empty()) {
    // Their threads must not outlive the last user (a DLL may be freed next).
    Files::stopFlusher();
    Crash::removeCrashHandler();
    Remote::stopEverySender();
    return QX_LOG_RESULT_OK;
  }
  // Still initialised, whatever happens while the report is written.
  state.initCount = 1;
  // With the count back at 1, the client can free the listed handles and deinitialise again.
  getRootLogger()->logMessage(Level::Warning,
                              fmt::format("There were still loggers active when calling QX_LOG_Deinit(). Please use "
                                          "QX_LOG_Logger_Free() to release logger handles. Still active:\n{}",
                                          activeLoggerLines(state)));
  return QX_LOG_RESULT_LOGGERS_STILL_ACTIVE;
}

int configureLibrary(LibraryState& state, const ConfigurationRun& run) {
  applyRun(run);
  if (run.crashHandler) Crash::setCrashHandler(*run.crashHandler);
  // If this sets the flag while the count is 0, checkInitialized refuses from then on instead of
  // warning.
  state.initEnforced = run.enforceInit;
  return QX_LOG_RESULT_OK;
}

}  // namespace QuorvixLog
