/*
 * Keeps weak references to sinks, so registering one does not keep it open, and flushes those
 * still alive on request. Both entry points work on one shared list under its mutex.
 */
#include "platform/ExitFlush.h"

#include <spdlog/sinks/sink.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "common/Lasting.h"

namespace QuorvixLog::Platform {
namespace {

struct ExitFlushList {
  std::mutex mutex;
  std::vector<std::weak_ptr<spdlog::sinks::sink>> sinks;
  std::size_t livingAtLastSweep = 0;
};

ExitFlushList& exitFlushList() {
  static Lasting<ExitFlushList> list;
  return *list;
}

void dropDeadSinks(ExitFlushList& list) {
  auto& sinks = list.sinks;
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [](const auto& sink) { return sink.expired(); }),
              sinks.end());
  list.livingAtLastSweep = sinks.size();
}

}  // namespace

void flushAtExit(const std::shared_ptr<spdlog::sinks::sink>& sink) {
  ExitFlushList& list = exitFlushList();
  std::lock_guard<std::mutex> lock(list.mutex);
  // Sweeping only after the list has about doubled keeps registration cheap on average and dead
  // entries bounded: the first sweep comes at 16 entries, and if 10 survive, the next at 36.
  if (list.sinks.size() >= 2 * list.livingAtLastSweep + 16) dropDeadSinks(list);
  list.sinks.push_back(sink);
}

void flushRegisteredSinks() noexcept {
  ExitFlushList& list = exitFlushList();
  std::vector<std::shared_ptr<spdlog::sinks::sink>> living;
  try {
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const auto& entry : list.sinks) {
      if (auto sink = entry.lock()) living.push_back(std::move(sink));
    }
  } catch (...) {
    return;
  }
  // Flushed outside the list's lock; living keeps them open meanwhile.
  for (const auto& sink : living) {
    // One sink's exception must not keep the remaining sinks from being flushed.
    try {
      sink->flush();
    } catch (...) {
    }
  }
}

}  // namespace QuorvixLog::Platform
