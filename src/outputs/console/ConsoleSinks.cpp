/*
 * Builds every console sink list once and then hands out references to them. Each colour gets one
 * standard output and one standard error sink, used by both its lists; the Split list wraps the
 * output sink in a filter that stops warnings and worse. A debugger sink, where the platform has
 * one, ends each of these lists.
 */
#include "outputs/console/ConsoleSinks.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/sink.h>

#include "common/Lasting.h"
#include "common/LogLevels.h"
#include "common/SpdlogLevel.h"
#include "platform/Console.h"

namespace QuorvixLog {
namespace {

// Split's standard output: the records below warning of the sink it wraps,
// which keeps the formatter and the lock.
class BelowWarningSink final : public spdlog::sinks::sink {
 public:
  explicit BelowWarningSink(SinkPtr inner) : inner_(std::move(inner)) {}
  void log(const spdlog::details::log_msg& msg) override {
    // A spdlog sink's own level is only a lower bound, so the upper one is tested here: level 3
    // passes, 4 does not.
    if (static_cast<LogLevel>(msg.level) < Level::Warning) inner_->log(msg);
  }
  void flush() override { inner_->flush(); }
  void set_pattern(const std::string& pattern) override { inner_->set_pattern(pattern); }
  // The wrapped sink is also in the Both list of its colour, so a new formatter takes effect there
  // too.
  void set_formatter(std::unique_ptr<spdlog::formatter> formatter) override {
    inner_->set_formatter(std::move(formatter));
  }

 private:
  const SinkPtr inner_;
};

// Must cover every ConsoleColor value, as consoleSinks indexes the arrays without a range check.
constexpr std::size_t colorChoices = 3;

struct ConsoleSinkLists {
  // Indexed by ConsoleColor.
  std::array<std::vector<SinkPtr>, colorChoices> both;
  std::array<std::vector<SinkPtr>, colorChoices> split;
  const std::vector<SinkPtr> none{};  // Off; here so that no static destructor ends it
};

ConsoleSinkLists makeConsoleSinkLists() {
  ConsoleSinkLists lists;
  const SinkPtr debugger = Platform::makeDebuggerOutputSink();
  for (std::size_t index = 0; index < colorChoices; ++index) {
    const auto color = static_cast<ConsoleColor>(index);
    const SinkPtr output = Platform::makeStandardOutputSink(color);
    SinkPtr errors = Platform::makeStandardErrorSink(color);
    // With Both, a warning therefore appears on standard output and standard error; with Split,
    // only on the latter.
    errors->set_level(spdlogLevel(Level::Warning));
    lists.both[index] = {output, errors};
    lists.split[index] = {std::make_shared<BelowWarningSink>(output), errors};
    if (debugger) {
      lists.both[index].push_back(debugger);
      lists.split[index].push_back(debugger);
    }
  }
  return lists;
}

}  // namespace

const std::vector<SinkPtr>& consoleSinks(ConsoleOutput output, ConsoleColor color) {
  // Runs before the switch, so even a first call with Off makes all the sinks.
  static Lasting<const ConsoleSinkLists> lists(makeConsoleSinkLists());
  const auto index = static_cast<std::size_t>(color);
  switch (output) {
    case ConsoleOutput::Both:
      return lists->both[index];
    case ConsoleOutput::Split:
      return lists->split[index];
    case ConsoleOutput::Off:
      break;
  }
  return lists->none;
}

}  // namespace QuorvixLog
