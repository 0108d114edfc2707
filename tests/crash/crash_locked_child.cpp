// Dies while another thread holds a log file's lock, run by the crash
// handler tests: crash_locked_child <folder>. <folder>/held.log has two
// buffered lines and its lock held by another thread; <folder>/free.log has
// one buffered line and a free lock. With the crash handler on, it aborts.
// Exits 3 when the set-up fails.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <thread>

#include "crash/CrashHandler.h"
#include "files/LogFile.h"

using QuorvixLog::Files::LogFile;

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  const std::filesystem::path folder = argv[1];
  // Never destroyed: the process dies with them open.
  LogFile* held = nullptr;
  try {
    QuorvixLog::Crash::setCrashHandler(true);
    held = new LogFile("held.log", folder / "held.log", std::nullopt, nullptr);
    LogFile* free = new LogFile("free.log", folder / "free.log", std::nullopt, nullptr);
    held->append("line one\r\nline two\r\n", false);
    free->append("a free line\r\n", false);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "set-up failed: %s\n", failure.what());
    return 3;
  }
  static std::atomic<bool> holding{false};
  std::thread([held] {
    held->holdForFork();
    holding = true;
    std::this_thread::sleep_for(std::chrono::seconds(60));
  }).detach();
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::abort();
}
