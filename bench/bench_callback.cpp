// Records per second delivered to a client message callback that does
// nothing, beside raw spdlog handing each record to a comparable callback
// sink: a spdlog logger straight on a base_sink that formats the line with the
// same formatter (the library's pattern in UTC, cached process id) and calls a
// do-nothing function. The difference is the library's share: the node's
// distribution sink, the LogEntry copies and the client adapter.
//
//   bench_callback --benchmark_enable_random_interleaving=true
// prints the medians of 9 repetitions; interleaving the repetitions of both
// sides keeps a busy machine from favouring one of them.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <spdlog/logger.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/base_sink.h>

#include "callback/ClientCallback.h"
#include "common/LogLevels.h"
#include "outputs/format/LineFormatter.h"
#include "tree/LoggerNode.h"

namespace {

constexpr int repetitions = 9;
const std::string messageText = "valve 7 opened after 12 ms";

extern "C" void ignoreRecord(void*, const char*, int, long long, unsigned long long, const char* message,
                             const char* formattedMessage) {
  benchmark::DoNotOptimize(message);
  benchmark::DoNotOptimize(formattedMessage);
}

// What a plain spdlog program would write for the same job: format the line,
// hand it with the record to a function.
class RawCallbackSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  using Callback = std::function<void(const spdlog::details::log_msg&, spdlog::string_view_t)>;
  explicit RawCallbackSink(Callback callback) : callback_(std::move(callback)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    callback_(msg, spdlog::string_view_t(formatted.data(), formatted.size()));
  }
  void flush_() override {}

 private:
  Callback callback_;
};

void QuorvixLogMessageCallback(benchmark::State& state) {
  const auto logger = QuorvixLog::getOrCreateLogger("bench/callback");
  logger->setMessageCallback(QuorvixLog::makeClientCallback(&ignoreRecord, nullptr, nullptr), false);
  for (auto _ : state) logger->logMessage(QuorvixLog::Level::Info, messageText);
  state.SetItemsProcessed(state.iterations());
  logger->clearMessageCallback(false);
}

void RawSpdlogCallbackSink(benchmark::State& state) {
  auto sink = std::make_shared<RawCallbackSink>([](const spdlog::details::log_msg& msg, spdlog::string_view_t line) {
    benchmark::DoNotOptimize(msg.payload.data());
    benchmark::DoNotOptimize(line.data());
  });
  sink->set_formatter(QuorvixLog::makeLineFormatter());
  spdlog::logger logger("/bench/callback", sink);
  logger.set_level(spdlog::level::trace);
  for (auto _ : state) logger.log(spdlog::level::info, spdlog::string_view_t(messageText.data(), messageText.size()));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(QuorvixLogMessageCallback)->Repetitions(repetitions)->ReportAggregatesOnly(true);
BENCHMARK(RawSpdlogCallbackSink)->Repetitions(repetitions)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
