#include "outputs/console/ConsoleSinks.h"

#include <spdlog/sinks/sink.h>

#include "common/Lasting.h"
#include "common/SpdlogLevel.h"
#include "platform/Console.h"

namespace QuorvixLog {
namespace {

std::vector<SinkPtr> makeConsoleSinks() {
  std::vector<SinkPtr> sinks;
  sinks.push_back(Platform::makeStandardOutputSink());
  auto errors = Platform::makeStandardErrorSink();
  errors->set_level(spdlogLevel(Level::Warning));
  sinks.push_back(std::move(errors));
  if (auto debugger = Platform::makeDebuggerOutputSink()) sinks.push_back(std::move(debugger));
  return sinks;
}

}  // namespace

const std::vector<SinkPtr>& consoleSinks() {
  static Lasting<const std::vector<SinkPtr>> sinks(makeConsoleSinks());
  return *sinks;
}

}  // namespace QuorvixLog
