// The C++ header side by side with raw spdlog set up the same way, in one
// run: a formatted message that the level rejects (the header must not run
// fmt for it), a formatted message written to a plain file, and plain text
// to a file. The header formats on the client side and hands the text to
// QX_LOG_Logger_Log through the shared library.
#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "QuorvixLog.hpp"

namespace {

constexpr const char* linePattern = "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v";
constexpr std::string_view message = "value 12345 reached the threshold of the stage motor axis";

std::string benchFile(const std::string& name) {
  static const std::filesystem::path dir = [] {
    std::random_device seed;
    auto path = std::filesystem::temp_directory_path() / ("qx-bench-cpp-" + std::to_string(seed()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return (dir / name).string();
}

std::shared_ptr<spdlog::logger> rawFileLogger(const std::string& name, spdlog::level::level_enum level) {
  auto logger =
      std::make_shared<spdlog::logger>(name, std::make_shared<spdlog::sinks::basic_file_sink_mt>(benchFile(name)));
  logger->set_formatter(
      std::make_unique<spdlog::pattern_formatter>(linePattern, spdlog::pattern_time_type::utc, "\r\n"));
  logger->set_level(level);
  return logger;
}

qxlog::Logger& headerFileLogger(const std::string& name, qxlog::Level level) {
  static qxlog::Session session("");
  // One logger per name, alive for the whole run.
  static std::map<std::string, std::unique_ptr<qxlog::Logger>> loggers;
  auto& slot = loggers[name];
  if (!slot) {
    slot = std::make_unique<qxlog::Logger>(qxlog::Logger::getOrCreate("bench/" + name));
    slot->setOutputFile(benchFile(name + ".log"));
    slot->setLevel(level);
  }
  return *slot;
}

void Rejected_RawSpdlog(benchmark::State& state) {
  static auto logger = rawFileLogger("raw-rejected", spdlog::level::err);
  int value = 0;
  for (auto _ : state) logger->debug("value {} reached {:.2f}", ++value, 3.25);
  state.SetItemsProcessed(state.iterations());
}

void Rejected_Header(benchmark::State& state) {
  qxlog::Logger& logger = headerFileLogger("rejected", qxlog::Level::Error);
  int value = 0;
  for (auto _ : state) logger.debug("value {} reached {:.2f}", ++value, 3.25);
  state.SetItemsProcessed(state.iterations());
}

void Formatted_RawSpdlog(benchmark::State& state) {
  static auto logger = rawFileLogger("raw-formatted", spdlog::level::trace);
  int value = 0;
  for (auto _ : state) logger->info("value {} reached {:.2f}", ++value, 3.25);
  state.SetItemsProcessed(state.iterations());
}

void Formatted_Header(benchmark::State& state) {
  qxlog::Logger& logger = headerFileLogger("formatted", qxlog::Level::Verbose);
  int value = 0;
  for (auto _ : state) logger.info("value {} reached {:.2f}", ++value, 3.25);
  state.SetItemsProcessed(state.iterations());
}

void Plain_RawSpdlog(benchmark::State& state) {
  static auto logger = rawFileLogger("raw-plain", spdlog::level::trace);
  for (auto _ : state) logger->log(spdlog::level::info, message);
  state.SetItemsProcessed(state.iterations());
}

void Plain_Header(benchmark::State& state) {
  qxlog::Logger& logger = headerFileLogger("plain", qxlog::Level::Verbose);
  for (auto _ : state) logger.info(message);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Rejected_RawSpdlog);
BENCHMARK(Rejected_Header);
BENCHMARK(Formatted_RawSpdlog);
BENCHMARK(Formatted_Header);
BENCHMARK(Plain_RawSpdlog);
BENCHMARK(Plain_Header);

}  // namespace

BENCHMARK_MAIN();
