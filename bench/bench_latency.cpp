// The time each logging call takes, ~100-byte info records to one file from
// 1 and 4 threads: p50, p99, p99.9 and max, and records per second over the
// round, the library through its exports and raw spdlog (basic file sink,
// the same line) in the same run. Each repetition is one round of
// callsPerThread calls per thread into a fresh file; the aggregates give the
// medians over the rounds.
#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"

namespace {

constexpr const char* linePattern = "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v";
constexpr std::string_view fileMessage =
    "value 12345 reached the threshold of the stage motor axis 3; the controller holds position and waits";
constexpr int callsPerThread = 200000;
constexpr int rounds = 5;

using Clock = std::chrono::steady_clock;

const std::filesystem::path& benchDirectory() {
  static const std::filesystem::path dir = [] {
    std::random_device seed;
    auto path = std::filesystem::temp_directory_path() / ("qx-latency-" + std::to_string(seed()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

std::string roundFile(const char* who) {
  static int round = 0;
  return (benchDirectory() / (std::string(who) + std::to_string(++round) + ".log")).string();
}

// Runs callsPerThread timed calls on each of threads threads, all released at
// once, and reports the spread of the calls and the rate of the round.
template <typename Call>
void timeRound(benchmark::State& state, Call&& call) {
  const int threads = static_cast<int>(state.range(0));
  std::vector<std::vector<std::uint32_t>> nanos(static_cast<std::size_t>(threads),
                                                std::vector<std::uint32_t>(callsPerThread));
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      std::vector<std::uint32_t>& mine = nanos[t];
      ++ready;
      while (!go.load(std::memory_order_acquire)) {
      }
      for (int i = 0; i < callsPerThread; ++i) {
        const auto before = Clock::now();
        call();
        const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
        mine[i] = static_cast<std::uint32_t>(std::min<long long>(took, UINT32_MAX));
      }
    });
  while (ready.load() != threads) {
  }
  start = Clock::now();
  go.store(true, std::memory_order_release);
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<std::uint32_t> all;
  all.reserve(static_cast<std::size_t>(threads) * callsPerThread);
  for (const auto& mine : nanos) all.insert(all.end(), mine.begin(), mine.end());
  std::sort(all.begin(), all.end());
  const auto at = [&](double fraction) {
    return static_cast<double>(
        all[std::min(all.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(all.size())))]);
  };
  state.counters["p50_ns"] = at(0.5);
  state.counters["p99_ns"] = at(0.99);
  state.counters["p999_ns"] = at(0.999);
  state.counters["max_ns"] = static_cast<double>(all.back());
  state.counters["records_per_s"] = static_cast<double>(all.size()) / seconds;
}

void Latency_RawSpdlog(benchmark::State& state) {
  for (auto _ : state) {
    const std::string path = roundFile("raw");
    {
      auto logger =
          std::make_shared<spdlog::logger>("/bench/raw", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path));
      logger->set_formatter(
          std::make_unique<spdlog::pattern_formatter>(linePattern, spdlog::pattern_time_type::utc, "\r\n"));
      timeRound(state, [&] { logger->log(spdlog::level::info, fileMessage); });
    }
    std::filesystem::remove(path);
  }
}

void Latency_Library(benchmark::State& state) {
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate("bench/latency", 13, &logger) != QX_LOG_RESULT_OK) std::abort();
  for (auto _ : state) {
    const std::string path = roundFile("library");
    if (QX_LOG_Logger_SetOutputFilename(logger, path.data(), path.size(), false) != 0) std::abort();
    timeRound(state, [&] { QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, fileMessage.data(), fileMessage.size()); });
    // The file closes once no logger uses it, what was buffered written out.
    if (QX_LOG_Logger_SetOutputFilename(logger, "", 0, false) != 0) std::abort();
    std::filesystem::remove(path);
  }
  QX_LOG_Logger_Free(logger);
}

}  // namespace

BENCHMARK(Latency_RawSpdlog)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Repetitions(rounds)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(Latency_Library)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Repetitions(rounds)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

int main(int argc, char** argv) {
  const char* options = "log-auto-config-file false";
  if (QX_LOG_Init(options, std::char_traits<char>::length(options)) != QX_LOG_RESULT_OK) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(benchDirectory(), ignored);
  return 0;
}
