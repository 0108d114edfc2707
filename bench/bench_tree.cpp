// Logging through a tree node against a bare spdlog logger set up the same
// way (basic file sink, the same pattern with spdlog's own "%P", UTC, CR LF),
// in the same run: ~100-byte messages to a plain file from 1 and 4 threads,
// and the cost of a message below the threshold.
//
//   build/bench/bin/bench_tree --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <spdlog/details/os.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>

#include "tree/LoggerImpl.h"

namespace {

namespace fs = std::filesystem;
using QuorvixLog::Level::Debug;
using QuorvixLog::Level::Info;

// 100 bytes of message text.
const std::string message =
    "motor 3 reached position 1234.5678 mm after 42 steps; controller state nominal, temperature 36.6 C";

struct Files {
  fs::path dir = fs::temp_directory_path() / ("qx-bench-tree-" + std::to_string(spdlog::details::os::pid()));
  Files() { fs::create_directories(dir); }
  ~Files() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string path(const char* name) const { return (dir / name).string(); }
};

Files& files() {
  static Files instance;
  return instance;
}

std::shared_ptr<spdlog::logger> makeRawLogger() {
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(files().path("raw.log"), false);
  auto logger = std::make_shared<spdlog::logger>("/bench", sink);
  logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
      "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v", spdlog::pattern_time_type::utc, "\r\n"));
  logger->set_level(static_cast<spdlog::level::level_enum>(Info));
  return logger;
}

spdlog::logger& rawLogger() {
  static const auto logger = makeRawLogger();
  return *logger;
}

QuorvixLog::LoggerImpl& node() {
  static const auto instance = [] {
    auto made = QuorvixLog::getOrCreateLogger("bench");
    made->setOutputFilename(files().path("node.log"), false);
    return made;
  }();
  return *instance;
}

// Keeps the files small: emptied after each run (all threads have stopped
// logging by then; the sinks append, so they go on at the new end).
void emptyFileAfterRun(benchmark::State& state, const char* name) {
  if (state.thread_index() != 0) return;
  std::error_code ignored;
  fs::resize_file(files().path(name), 0, ignored);
}

void RawSpdlogToFile(benchmark::State& state) {
  spdlog::logger& logger = rawLogger();
  const auto level = static_cast<spdlog::level::level_enum>(Info);
  for (auto _ : state) logger.log(level, spdlog::string_view_t(message.data(), message.size()));
  state.SetItemsProcessed(state.iterations());
  logger.flush();
  emptyFileAfterRun(state, "raw.log");
}

void NodeToFile(benchmark::State& state) {
  QuorvixLog::LoggerImpl& logger = node();
  for (auto _ : state) logger.logMessage(Info, message);
  state.SetItemsProcessed(state.iterations());
  logger.logMessage(QuorvixLog::Level::Meta, "flush");
  emptyFileAfterRun(state, "node.log");
}

void RawSpdlogShouldLog(benchmark::State& state) {
  spdlog::logger& logger = rawLogger();
  const auto level = static_cast<spdlog::level::level_enum>(Debug);
  for (auto _ : state) benchmark::DoNotOptimize(logger.should_log(level));
}

void RawSpdlogRejected(benchmark::State& state) {
  spdlog::logger& logger = rawLogger();
  const auto level = static_cast<spdlog::level::level_enum>(Debug);
  for (auto _ : state) {
    logger.log(level, spdlog::string_view_t(message.data(), message.size()));
    benchmark::ClobberMemory();
  }
}

void NodeRejected(benchmark::State& state) {
  QuorvixLog::LoggerImpl& logger = node();
  for (auto _ : state) {
    logger.logMessage(Debug, message);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(RawSpdlogToFile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(NodeToFile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(RawSpdlogShouldLog);
BENCHMARK(RawSpdlogRejected);
BENCHMARK(NodeRejected);

BENCHMARK_MAIN();
