// Tree hooks for internal tests: they record every notification, and the
// header hook hands out a configurable text and counts its calls.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tree/TreeHooks.h"

namespace qxtest {

struct RecordedEvents {
  std::mutex mutex;
  std::vector<std::string> events;  // "+name" on creation, "-name" on removal
  std::string header;
  int headerCalls = 0;

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex);
    auto taken = std::move(events);
    events.clear();
    return taken;
  }
};

inline RecordedEvents& recorded() {
  static RecordedEvents instance;
  return instance;
}

inline void installRecordingHooks() {
  {
    std::lock_guard<std::mutex> lock(recorded().mutex);
    recorded().events.clear();
    recorded().header.clear();
    recorded().headerCalls = 0;
  }
  QuorvixLog::TreeHooks hooks;
  hooks.loggerCreated = [](std::string_view name) {
    std::lock_guard<std::mutex> lock(recorded().mutex);
    recorded().events.push_back("+" + std::string(name));
  };
  hooks.loggerRemoved = [](std::string_view name) noexcept {
    std::lock_guard<std::mutex> lock(recorded().mutex);
    recorded().events.push_back("-" + std::string(name));
  };
  hooks.outputFileHeader = [](QuorvixLog::RecordFormat) {
    std::lock_guard<std::mutex> lock(recorded().mutex);
    ++recorded().headerCalls;
    return recorded().header;
  };
  QuorvixLog::installTreeHooks(hooks);
}

}  // namespace qxtest
