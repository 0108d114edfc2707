// Logging through a tree node against a bare spdlog logger set up the same
// way (basic file sink, the same pattern with spdlog's own "%P", UTC, CR LF),
// in the same run: ~100-byte messages to a plain file from 1 and 4 threads,
// and the cost of a message below the threshold; one line formatted into a
// buffer by spdlog's pattern formatter and by the library's. Then how a recursive level
// change scales with the size of the subtree it reaches, against setting the
// level of as many bare spdlog loggers, and a fixed subtree of 1000 nodes in
// trees of growing size.
//
//   build/bench/bin/bench_tree --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <spdlog/details/os.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>

#include "outputs/format/LineFormatter.h"
#include "outputs/format/RecordFormatter.h"
#include "tree/LoggerNode.h"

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
  logger->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v",
                                                                    spdlog::pattern_time_type::utc, "\r\n"));
  logger->set_level(static_cast<spdlog::level::level_enum>(Info));
  return logger;
}

spdlog::logger& rawLogger() {
  static const auto logger = makeRawLogger();
  return *logger;
}

QuorvixLog::LoggerNode& node() {
  static const auto instance = [] {
    auto made = QuorvixLog::getOrCreateLogger("bench");
    made->setOutputFile(files().path("node.log"), std::nullopt, false);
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
  QuorvixLog::LoggerNode& logger = node();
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
  QuorvixLog::LoggerNode& logger = node();
  for (auto _ : state) {
    logger.logMessage(Debug, message);
    benchmark::ClobberMemory();
  }
}

// ------------------------------------------------------- many loggers

using QuorvixLog::LoggerNode;

// count nodes below base, in the shape of 100 groups of leaves.
std::vector<LoggerNode::Ptr> makeSubtree(const std::string& base, std::size_t count) {
  std::vector<LoggerNode::Ptr> nodes;
  nodes.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    nodes.push_back(
        QuorvixLog::getOrCreateLogger(base + "/group" + std::to_string(i % 100) + "/node" + std::to_string(i)));
  }
  return nodes;
}

void perNodeCounter(benchmark::State& state, std::size_t nodes) {
  // Seconds per node, printed with an SI prefix ("80n" is 80 ns).
  state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * nodes),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every node of the subtree is cleared and then pushed to, once each.
void NodeRecursiveSetLevel(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto nodes = makeSubtree("scale", count);
  const LoggerNode::Ptr top = QuorvixLog::findLogger("scale");
  QuorvixLog::LogLevel level = Debug;
  for (auto _ : state) {
    top->setLogLevel(level, true);
    level = level == Debug ? Info : Debug;
  }
  perNodeCounter(state, count + 101);
}

// The same 1000-node subtree, whatever else the tree holds: its cost per node
// depends on the size of the tree only if the push does work outside it.
void NodeRecursiveSetLevelFixedSubtree(benchmark::State& state) {
  const auto others = makeSubtree("scale", static_cast<std::size_t>(state.range(0)));
  const auto probe = makeSubtree("probe", 1000);
  const LoggerNode::Ptr top = QuorvixLog::findLogger("probe");
  QuorvixLog::LogLevel level = Debug;
  for (auto _ : state) {
    top->setLogLevel(level, true);
    level = level == Debug ? Info : Debug;
  }
  perNodeCounter(state, 1000 + 101);
}

// Making and dropping 1000 nodes below a node of their own, in a tree that
// holds range(0) other nodes: the cost per node must not grow with the tree.
void NodeCreateAndDropFixedCount(benchmark::State& state) {
  const auto others = makeSubtree("scale", static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) makeSubtree("made", 1000);
  perNodeCounter(state, 1000);
}

// Bare spdlog loggers, each with a distribution sink as a node has, set in
// an order unrelated to where they lie in memory (a push follows hash order).
void RawSpdlogSetLevelOfMany(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::shared_ptr<spdlog::logger>> loggers;
  loggers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    loggers.push_back(
        std::make_shared<spdlog::logger>("/raw/" + std::to_string(i), std::make_shared<spdlog::sinks::dist_sink_mt>()));
  }
  std::shuffle(loggers.begin(), loggers.end(), std::mt19937(42));
  auto level = static_cast<spdlog::level::level_enum>(Debug);
  for (auto _ : state) {
    for (const auto& logger : loggers) logger->set_level(level);
    level = static_cast<spdlog::level::level_enum>(level == Debug ? Info : Debug);
  }
  perNodeCounter(state, count);
}

// The formatter alone: the record as a node builds it, formatted again and
// again into one buffer.
void formatLines(benchmark::State& state, spdlog::formatter& formatter) {
  const spdlog::details::log_msg record("/bench/format", static_cast<spdlog::level::level_enum>(Info),
                                        spdlog::string_view_t(message.data(), message.size()));
  spdlog::memory_buf_t line;
  for (auto _ : state) {
    line.clear();
    formatter.format(record, line);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void RawSpdlogPatternFormatter(benchmark::State& state) {
  spdlog::pattern_formatter formatter("[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v", spdlog::pattern_time_type::utc,
                                      "\r\n");
  formatLines(state, formatter);
}

void NodeLineFormatter(benchmark::State& state) {
  QuorvixLog::LineFormatter formatter;
  formatLines(state, formatter);
}

// The record formatter as a file sink uses it, per format, with and without
// a source and fields (argument 0 text, 1 text-lf, 2 json; 0 or 1 fields).
void NodeRecordFormatter(benchmark::State& state) {
  const auto format = static_cast<QuorvixLog::RecordFormat>(state.range(0));
  const QuorvixLog::RecordField fields[] = {{"job", "1234"}, {"user", "ann"}, {"ms", "12.5"}};
  QuorvixLog::Record record(
      state.range(1) != 0 ? spdlog::source_loc("src/service/worker.cpp", 120, "runJob") : spdlog::source_loc(),
      "/bench/format", static_cast<spdlog::level::level_enum>(Info),
      spdlog::string_view_t(message.data(), message.size()));
  if (state.range(1) != 0) {
    record.fields = fields;
    record.fieldCount = 3;
  }
  QuorvixLog::RecordFormatter formatter(format);
  spdlog::memory_buf_t line;
  for (auto _ : state) {
    line.clear();
    formatter.format(record, line);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(RawSpdlogPatternFormatter);
BENCHMARK(NodeLineFormatter);
BENCHMARK(NodeRecordFormatter)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(RawSpdlogToFile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(NodeToFile)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(RawSpdlogShouldLog);
BENCHMARK(RawSpdlogRejected);
BENCHMARK(NodeRejected);
BENCHMARK(RawSpdlogSetLevelOfMany)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NodeRecursiveSetLevel)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NodeRecursiveSetLevelFixedSubtree)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(NodeCreateAndDropFixedCount)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
