// The one process-wide record shared by the lifecycle, the handle registries
// and the subscriptions.
#pragma once

#include <cstdint>
#include <mutex>

#include "interface/Handles.h"
#include "subscriptions/TreeSubscriptions.h"

namespace QuorvixLog {

struct LibraryState {
  std::int32_t initCount = 0;
  bool initEnforced = false;
  HandleRegistry<QX_LOG_Logger, LoggerNode> loggerHandles;
  HandleRegistry<QX_LOG_Sink, spdlog::sinks::sink> sinkHandles;
  // Never destroyed with the state, only cleared (see treeSubscriptions).
  TreeSubscriptions& subscriptions = treeSubscriptions();

  LibraryState() = default;
  LibraryState(const LibraryState&) = delete;
  LibraryState& operator=(const LibraryState&) = delete;
  // Drops the subscriptions, then the sink handles, then the logger handles.
  ~LibraryState();
};

// The library lock. Constant-initialised: usable from the first moment the
// library is loaded, whatever order the other initialisers run in.
std::mutex& libraryMutex() noexcept;

// Read and changed only with libraryMutex held, except for
// subscriptions.notifyRemoved (see TreeSubscriptions.h).
LibraryState& libraryState();

}  // namespace QuorvixLog
