// The C interface side by side with raw spdlog set up the same way, in one
// run: logging through a handle to a plain file (also every record a
// warning, written out at once) beside two floors (the writes alone, and
// threads sharing one buffer with nothing else), to the console (standard
// output redirected to a file), a rejected message, and the cost of making
// many loggers and of a recursive setting over them. This program links the
// shared library, so every library figure includes a call into it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spdlog/details/os.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QuorvixLog.h"

namespace {

// Bytes in use on the C heap (glibc), which the library's allocations reach.
long long heapBytesInUse() { return static_cast<long long>(mallinfo2().uordblks); }

}  // namespace

namespace {

constexpr const char* linePattern = "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v";
constexpr std::string_view message = "value 12345 reached the threshold of the stage motor axis";
// About a hundred bytes, the size the file figures are quoted for.
constexpr std::string_view fileMessage =
    "value 12345 reached the threshold of the stage motor axis 3; the controller holds position and waits";

const std::filesystem::path& benchDirectory() {
  static const std::filesystem::path dir = [] {
    std::random_device seed;
    auto path = std::filesystem::temp_directory_path() / ("qx-bench-" + std::to_string(seed()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return dir;
}

std::string benchFile(const std::string& name) { return (benchDirectory() / name).string(); }

std::shared_ptr<spdlog::logger> rawLogger(const std::string& name, spdlog::sink_ptr sink) {
  auto logger = std::make_shared<spdlog::logger>(name, std::move(sink));
  logger->set_formatter(
      std::make_unique<spdlog::pattern_formatter>(linePattern, spdlog::pattern_time_type::utc, "\r\n"));
  logger->set_level(spdlog::level::trace);
  return logger;
}

QX_LOG_Logger* libraryLogger(std::string_view name) {
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger) != QX_LOG_RESULT_OK) std::abort();
  return logger;
}

// ---------------------------------------------------------------- plain file

// Each run of the file benchmarks writes a fresh file, removed when the run
// ends, as floor_write64k does with its own: the gigabytes a run leaves
// unwritten would otherwise be written back to the disk while later runs
// write, and the kernel would pace those by the disk instead.
std::shared_ptr<spdlog::logger> rawRunLogger;

QX_LOG_Logger* libraryRunLogger() {
  static QX_LOG_Logger* logger = libraryLogger("bench/file");
  return logger;
}

void setLibraryOutput(const std::string& file) {
  if (QX_LOG_Logger_SetOutputFilename(libraryRunLogger(), file.data(), file.size(), false) != 0) std::abort();
}

// flush_on(warn) writes out every warning, as the library does; info records
// are not flushed.
void openRawRunFile(const benchmark::State&) {
  rawRunLogger =
      rawLogger("/bench/raw", std::make_shared<spdlog::sinks::basic_file_sink_mt>(benchFile("raw.log"), true));
  rawRunLogger->flush_on(spdlog::level::warn);
}

void removeRawRunFile(const benchmark::State&) {
  rawRunLogger.reset();
  std::filesystem::remove(benchFile("raw.log"));
}

void openLibraryRunFile(const benchmark::State&) { setLibraryOutput(benchFile("library.log")); }

// An empty name leaves the file, which writes out what it holds and closes.
void removeLibraryRunFile(const benchmark::State&) {
  setLibraryOutput("");
  std::filesystem::remove(benchFile("library.log"));
}

// One and four threads, each run on a fresh file.
void runsOnFreshFiles(benchmark::internal::Benchmark* runs, void (*open)(const benchmark::State&),
                      void (*remove)(const benchmark::State&)) {
  runs->Threads(1)->Threads(4)->UseRealTime()->MinTime(0.5)->Setup(open)->Teardown(remove);
}

void runsOnRawFiles(benchmark::internal::Benchmark* runs) { runsOnFreshFiles(runs, openRawRunFile, removeRawRunFile); }

void runsOnLibraryFiles(benchmark::internal::Benchmark* runs) {
  runsOnFreshFiles(runs, openLibraryRunFile, removeLibraryRunFile);
}

void File_RawSpdlog(benchmark::State& state) {
  spdlog::logger& logger = *rawRunLogger;
  for (auto _ : state) logger.log(spdlog::level::info, fileMessage);
  state.SetItemsProcessed(state.iterations());
}

void File_Library(benchmark::State& state) {
  QX_LOG_Logger* logger = libraryRunLogger();
  for (auto _ : state) QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, fileMessage.data(), fileMessage.size());
  state.SetItemsProcessed(state.iterations());
}

// The I/O floor: the library's line, formatted once beforehand, gathered
// and written 64 KiB at a time, as the file writer does; nothing else.
void floor_write64k(benchmark::State& state) {
  spdlog::memory_buf_t formatted;
  spdlog::pattern_formatter formatter(linePattern, spdlog::pattern_time_type::utc, "\r\n");
  const spdlog::details::log_msg record("bench/file", spdlog::level::info, fileMessage);
  formatter.format(record, formatted);
  const std::string line(formatted.data(), formatted.size());
  const std::string path = benchFile("floor.log");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  std::string buffer;
  buffer.reserve(64 * 1024);
  for (auto _ : state) {
    if (buffer.size() + line.size() > 64 * 1024) {
      if (::write(fd, buffer.data(), buffer.size()) < 0) std::abort();
      buffer.clear();
    }
    buffer.append(line);
  }
  if (!buffer.empty() && ::write(fd, buffer.data(), buffer.size()) < 0) std::abort();
  ::close(fd);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations());
}

// The floor of one buffer shared by the threads of one file: each thread
// formats its line with a formatter of its own, then copies it into one
// 64 KiB buffer under the barest lock (a spin lock), and nothing is written.
// Against one thread, four show what the cache lines of the lock and of the
// buffer's end cost when they move from processor to processor with nearly
// every record, whatever the lock guards.
struct SharedBuffer {
  std::atomic<bool> locked{false};
  alignas(64) std::size_t used = 0;
  char bytes[64 * 1024];
};
SharedBuffer sharedBuffer;

void floor_sharedBuffer(benchmark::State& state) {
  spdlog::pattern_formatter formatter(linePattern, spdlog::pattern_time_type::utc, "\r\n");
  spdlog::memory_buf_t line;
  for (auto _ : state) {
    line.clear();
    formatter.format(spdlog::details::log_msg("bench/file", spdlog::level::info, fileMessage), line);
    while (sharedBuffer.locked.exchange(true, std::memory_order_acquire))
      while (sharedBuffer.locked.load(std::memory_order_relaxed)) {
      }
    if (sharedBuffer.used + line.size() > sizeof sharedBuffer.bytes) sharedBuffer.used = 0;
    std::memcpy(sharedBuffer.bytes + sharedBuffer.used, line.data(), line.size());
    sharedBuffer.used += line.size();
    sharedBuffer.locked.store(false, std::memory_order_release);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same record in each format, with and without source and fields: the
// json figures against the text ones of the same run.
QX_LOG_Logger* formatFileLogger(QX_LOG_Format format) {
  static QX_LOG_Logger* loggers[3] = {};
  QX_LOG_Logger*& logger = loggers[format];
  if (logger == nullptr) {
    logger = libraryLogger("bench/format" + std::to_string(format));
    if (QX_LOG_Logger_SetFormat(logger, format, false) != 0) std::abort();
    const std::string file = benchFile("format" + std::to_string(format) + ".log");
    if (QX_LOG_Logger_SetOutputFilename(logger, file.data(), file.size(), false) != 0) std::abort();
  }
  return logger;
}

void Format_Plain(benchmark::State& state) {
  QX_LOG_Logger* logger = formatFileLogger(static_cast<QX_LOG_Format>(state.range(0)));
  for (auto _ : state) QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, fileMessage.data(), fileMessage.size());
  state.SetItemsProcessed(state.iterations());
}

void Format_SourceAndFields(benchmark::State& state) {
  QX_LOG_Logger* logger = formatFileLogger(static_cast<QX_LOG_Format>(state.range(0)));
  const QX_LOG_Field fields[] = {{"job", 3, "1234", 4}, {"user", 4, "ann", 3}, {"ms", 2, "12.5", 4}};
  QX_LOG_RecordDetails details{};
  details.size = sizeof details;
  details.file = "src/service/worker.cpp";
  details.line = 120;
  details.function = "runJob";
  details.fields = fields;
  details.fieldCount = 3;
  for (auto _ : state)
    QX_LOG_Logger_LogRecord(logger, QX_LOG_LEVEL_INFO, fileMessage.data(), fileMessage.size(), &details);
  state.SetItemsProcessed(state.iterations());
}

// Every record a warning: the library writes each one out before the call
// returns; raw spdlog does the same with flush_on(warn).
void Warnings_RawSpdlogFlushOnWarn(benchmark::State& state) {
  spdlog::logger& logger = *rawRunLogger;
  for (auto _ : state) logger.log(spdlog::level::warn, fileMessage);
  state.SetItemsProcessed(state.iterations());
}

void Warnings_Library(benchmark::State& state) {
  QX_LOG_Logger* logger = libraryRunLogger();
  for (auto _ : state) QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_WARNING, fileMessage.data(), fileMessage.size());
  state.SetItemsProcessed(state.iterations());
}

// ------------------------------------------------ console redirected to a file

// Points standard output at a file for the benchmark's loop; the report that
// follows goes to the real standard output again.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::string& file) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(target, STDOUT_FILENO);
    close(target);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

void Console_RawSpdlog(benchmark::State& state) {
  static auto logger = rawLogger("/bench/console", std::make_shared<spdlog::sinks::stdout_sink_mt>());
  StdoutToFile redirect(benchFile("raw-console.log"));
  for (auto _ : state) logger->log(spdlog::level::info, message);
  state.SetItemsProcessed(state.iterations());
}

void Console_Library(benchmark::State& state) {
  static QX_LOG_Logger* logger = [] {
    QX_LOG_Logger* made = libraryLogger("bench/console");
    if (QX_LOG_Logger_SetConsoleOutputEnabled(made, true, false) != 0) std::abort();
    return made;
  }();
  StdoutToFile redirect(benchFile("library-console.log"));
  for (auto _ : state) QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, message.data(), message.size());
  state.SetItemsProcessed(state.iterations());
}

// ---------------------------------------------------------- rejected message

spdlog::logger& rawRejectingLogger() {
  static auto logger = [] {
    auto made = rawLogger("/bench/rejecting", std::make_shared<spdlog::sinks::basic_file_sink_mt>(benchFile("r.log")));
    made->set_level(spdlog::level::err);
    return made;
  }();
  return *logger;
}

QX_LOG_Logger* libraryRejectingLogger() {
  static QX_LOG_Logger* logger = [] {
    QX_LOG_Logger* made = libraryLogger("bench/rejecting");
    const std::string file = benchFile("rejecting.log");
    if (QX_LOG_Logger_SetOutputFilename(made, file.data(), file.size(), false) != 0) std::abort();
    if (QX_LOG_Logger_SetLogLevel(made, QX_LOG_LEVEL_ERROR, false) != 0) std::abort();
    return made;
  }();
  return logger;
}

void Rejected_RawShouldLog(benchmark::State& state) {
  spdlog::logger& logger = rawRejectingLogger();
  for (auto _ : state) benchmark::DoNotOptimize(logger.should_log(spdlog::level::debug));
}

void Rejected_RawLog(benchmark::State& state) {
  spdlog::logger& logger = rawRejectingLogger();
  for (auto _ : state) logger.log(spdlog::level::debug, message);
}

void Rejected_LibraryLog(benchmark::State& state) {
  QX_LOG_Logger* logger = libraryRejectingLogger();
  for (auto _ : state) {
    benchmark::DoNotOptimize(QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_DEBUG, message.data(), message.size()));
  }
}

void Rejected_LibraryShouldLog(benchmark::State& state) {
  QX_LOG_Logger* logger = libraryRejectingLogger();
  bool pass = true;
  for (auto _ : state) {
    QX_LOG_Logger_ShouldLog(logger, QX_LOG_LEVEL_DEBUG, &pass);
    benchmark::DoNotOptimize(pass);
  }
}

// ------------------------------------------------------------- many loggers

std::vector<std::string> distinctNames(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    names.push_back("many/group" + std::to_string(i % 100) + "/node" + std::to_string(i));
  return names;
}

void freeAll(std::vector<QX_LOG_Logger*>& loggers) {
  for (QX_LOG_Logger* logger : loggers) QX_LOG_Logger_Free(logger);
  loggers.clear();
}

// Time per call grows with nothing but the name's length: the total is linear.
void GetOrCreate_DistinctNames(benchmark::State& state) {
  const auto names = distinctNames(static_cast<std::size_t>(state.range(0)));
  std::vector<QX_LOG_Logger*> loggers;
  loggers.reserve(names.size());
  for (auto _ : state) {
    for (const std::string& name : names) loggers.push_back(libraryLogger(name));
    state.PauseTiming();
    freeAll(loggers);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SetLogLevelRecursive_OnRoot(benchmark::State& state) {
  const auto names = distinctNames(static_cast<std::size_t>(state.range(0)));
  std::vector<QX_LOG_Logger*> loggers;
  for (const std::string& name : names) loggers.push_back(libraryLogger(name));
  QX_LOG_Logger* root = libraryLogger("");
  QX_LOG_LogLevel level = QX_LOG_LEVEL_DEBUG;
  for (auto _ : state) {
    QX_LOG_Logger_SetLogLevel(root, level, true);
    level = level == QX_LOG_LEVEL_DEBUG ? QX_LOG_LEVEL_INFO : QX_LOG_LEVEL_DEBUG;
  }
  QX_LOG_Logger_SetLogLevel(root, QX_LOG_LEVEL_INFO, false);
  QX_LOG_Logger_Free(root);
  freeAll(loggers);
  state.SetComplexityN(state.range(0));
}

// Heap bytes per logger node (name, spdlog logger, distribution sink, handle
// record and registry entries), for nodes that inherit everything.
void MemoryPerNode(benchmark::State& state) {
  const auto names = distinctNames(static_cast<std::size_t>(state.range(0)));
  std::vector<QX_LOG_Logger*> loggers;
  loggers.reserve(names.size());
  libraryLogger("many");  // the intermediate nodes are not counted
  for (int group = 0; group < 100; ++group) loggers.push_back(libraryLogger("many/group" + std::to_string(group)));
  double perNode = 0;
  for (auto _ : state) {
    std::vector<QX_LOG_Logger*> made;
    made.reserve(names.size());
    const long long before = heapBytesInUse();
    for (const std::string& name : names) made.push_back(libraryLogger(name));
    perNode = static_cast<double>(heapBytesInUse() - before) / static_cast<double>(names.size());
    freeAll(made);
  }
  freeAll(loggers);
  state.counters["bytes_per_node"] = perNode;
}

}  // namespace

BENCHMARK(File_RawSpdlog)->Apply(runsOnRawFiles);
BENCHMARK(File_Library)->Apply(runsOnLibraryFiles);
BENCHMARK(floor_write64k)->UseRealTime()->MinTime(0.5);
BENCHMARK(floor_sharedBuffer)->Threads(1)->Threads(4)->UseRealTime()->MinTime(0.5);
// Argument: QX_LOG_FORMAT_TEXT, _TEXT_LF, _JSON.
BENCHMARK(Format_Plain)->DenseRange(0, 2)->UseRealTime()->MinTime(0.5);
BENCHMARK(Format_SourceAndFields)->DenseRange(0, 2)->UseRealTime()->MinTime(0.5);
BENCHMARK(Warnings_RawSpdlogFlushOnWarn)->Apply(runsOnRawFiles);
BENCHMARK(Warnings_Library)->Apply(runsOnLibraryFiles);
BENCHMARK(Console_RawSpdlog)->MinTime(0.5);
BENCHMARK(Console_Library)->MinTime(0.5);
BENCHMARK(Rejected_RawShouldLog);
BENCHMARK(Rejected_RawLog);
BENCHMARK(Rejected_LibraryShouldLog);
BENCHMARK(Rejected_LibraryLog);
BENCHMARK(GetOrCreate_DistinctNames)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(SetLogLevelRecursive_OnRoot)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(MemoryPerNode)->Arg(10000)->Iterations(3);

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
