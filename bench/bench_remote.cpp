// The syslog output over TCP beside the plain file output, in one run: the
// time per record on the logging thread ("per_record"), while a collector on
// 127.0.0.1 keeps up (it reads and counts what comes; "arrived" 1 says every
// record reached it), and while the collector is down (its port refuses
// connections: records fill the queue and are then dropped and counted).
// Compare medians: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "QuorvixLog.h"

namespace {

// About a hundred bytes, as for the file figures of bench_interface.
constexpr std::string_view fileMessage =
    "value 12345 reached the threshold of the stage motor axis 3; the controller holds position and waits";

QX_LOG_Logger* libraryLogger(std::string_view name) {
  QX_LOG_Logger* logger = nullptr;
  if (QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger) != QX_LOG_RESULT_OK) std::abort();
  return logger;
}

// Accepts connections on 127.0.0.1 and reads everything as it comes,
// counting the records by their "<" (one PRI each; the bench's message has
// none).
class Collector {
 public:
  Collector() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 4);
    thread_ = std::thread([this] {
      for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        char buffer[1 << 16];
        for (;;) {
          const ssize_t got = ::read(connection, buffer, sizeof buffer);
          if (got <= 0) break;
          std::uint64_t frames = 0;
          for (ssize_t i = 0; i < got; ++i) frames += buffer[i] == '<';
          frames_.fetch_add(frames, std::memory_order_relaxed);
        }
        ::close(connection);
      }
    });
    thread_.detach();  // serves until the process ends
  }
  int port() const { return port_; }
  std::uint64_t frames() const { return frames_.load(); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<std::uint64_t> frames_{0};
  std::thread thread_;
};

Collector& collector() {
  static Collector* running = new Collector();  // its thread outlives main
  return *running;
}

// A port of 127.0.0.1 with nothing listening.
int refusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

QX_LOG_Logger* syslogLogger(const char* name, int port) {
  QX_LOG_Logger* logger = libraryLogger(name);
  const std::string target = "tcp://127.0.0.1:" + std::to_string(port);
  if (QX_LOG_Logger_SetSyslogOutput(logger, target.data(), target.size(), nullptr, 0, false) != 0) std::abort();
  return logger;
}

// Records come in bursts of this many, each well inside the queue; between
// bursts, with the timing paused, the collector gets them all, so that it
// keeps up. The file output runs in the same bursts.
constexpr int burst = 1000;

void logBurst(QX_LOG_Logger* logger) {
  for (int i = 0; i < burst; ++i) QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_INFO, fileMessage.data(), fileMessage.size());
}

// Time per record on the logging thread.
void countRecords(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * burst);
  state.counters["per_record"] =
      benchmark::Counter(burst, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void File_Library(benchmark::State& state) {
  static QX_LOG_Logger* logger = [] {
    QX_LOG_Logger* made = libraryLogger("bench/file");
    std::random_device seed;
    const auto dir = std::filesystem::temp_directory_path() / ("qx-bench-remote-" + std::to_string(seed()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "library.log").string();
    if (QX_LOG_Logger_SetOutputFilename(made, file.data(), file.size(), false) != 0) std::abort();
    return made;
  }();
  for (auto _ : state) logBurst(logger);
  countRecords(state);
}

void SyslogTcp_CollectorKeepsUp(benchmark::State& state) {
  static QX_LOG_Logger* logger = syslogLogger("bench/syslog-up", collector().port());
  std::uint64_t logged = 0;
  const std::uint64_t before = collector().frames();
  for (auto _ : state) {
    logBurst(logger);
    logged += burst;
    state.PauseTiming();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (collector().frames() - before < logged && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    state.ResumeTiming();
  }
  // 1 when every record of the run reached the collector.
  state.counters["arrived"] = static_cast<double>(collector().frames() - before) / static_cast<double>(logged);
  countRecords(state);
}

void SyslogTcp_CollectorDown(benchmark::State& state) {
  static QX_LOG_Logger* logger = syslogLogger("bench/syslog-down", refusingPort());
  for (auto _ : state) logBurst(logger);
  countRecords(state);
}

}  // namespace

BENCHMARK(File_Library)->UseRealTime()->MinTime(0.5);
BENCHMARK(SyslogTcp_CollectorKeepsUp)->UseRealTime()->MinTime(0.5);
BENCHMARK(SyslogTcp_CollectorDown)->UseRealTime()->MinTime(0.5);

int main(int argc, char** argv) {
  const std::string options = "log-auto-config-file off";
  if (QX_LOG_Init(options.data(), options.size()) != 0) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
