#include "crash/CrashHandler.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include "common/CivilDate.h"
#include "common/FixedText.h"
#include "common/LogLevels.h"
#include "crash/CrashThreadNames.h"
#include "files/OpenFiles.h"
#include "platform/Crash.h"
#include "platform/Ids.h"

namespace QuorvixLog::Crash {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The thread writing a record now (0: none), and the one that wrote the
// last: the record buffer is used by one thread at a time.
std::atomic<std::uint64_t> recordingThread{0};
std::atomic<std::uint64_t> lastRecordingThread{0};
char crashRecordText[16 * 1024];

bool crashHandlerOn = false;
std::terminate_handler previousTerminate = nullptr;

// One record per event: a fault inside the recording, or the abort after
// std::terminate's record, finds its own thread recording or the last to
// have recorded, and adds none. Another thread's event waits for the record
// being written (within the bound) and then writes its own.
bool claimCrashRecord(std::uint64_t thread, SteadyClock::time_point deadline) noexcept {
  std::uint64_t expected = 0;
  while (!recordingThread.compare_exchange_weak(expected, thread, std::memory_order_acq_rel)) {
    if (expected == thread || SteadyClock::now() >= deadline) return false;
    if (expected != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    expected = 0;
  }
  if (lastRecordingThread.load(std::memory_order_acquire) != thread) return true;
  recordingThread.store(0, std::memory_order_release);
  return false;
}

// As the line format prints it (common/CivilDate.h: no gmtime, which may
// take the time zone lock).
void appendDate(FixedText& out, std::int64_t days) noexcept {
  const CivilDate date = civilDateOfDay(days);
  out.signedDecimal(date.year).append('-').padded(date.month, 2).append('-');
  out.padded(date.day, 2);
}

// "[Critical] [YYYY-MM-DDTHH:MM:SS.nnnnnnnnn] [pid:tid] [] ", as the line
// format writes a record of the root logger.
void appendLineStart(FixedText& out, std::uint64_t thread) noexcept {
  const std::int64_t sinceEpoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto [days, inDay] = floorDivide(sinceEpoch, 86400LL * 1000000000LL);
  const auto seconds = static_cast<std::uint64_t>(inDay / 1000000000);
  out.append('[').append(printedLevelName(Level::Critical)).append("] [");
  appendDate(out, days);
  out.append('T').padded(seconds / 3600, 2).append(':').padded(seconds / 60 % 60, 2).append(':');
  out.padded(seconds % 60, 2).append('.').padded(static_cast<std::uint64_t>(inDay % 1000000000), 9);
  out.append("] [").decimal(Platform::currentProcessId()).append(':').decimal(thread).append("] [] ");
}

void appendRecord(FixedText& out, const Platform::CrashEvent& event, std::uint64_t thread) noexcept {
  appendLineStart(out, thread);
  out.append("Fatal event: ").append(event.cause).append("; thread ").decimal(thread).append(" \"");
  if (!appendThreadName(thread, out)) Platform::appendSystemThreadName(out);
  out.append("\"; stack:");
  for (std::size_t i = 0; i < event.frameCount; ++i) {
    out.append("\n  #").decimal(i).append(' ').hex(reinterpret_cast<std::uintptr_t>(event.frames[i])).append(' ');
    Platform::describeFrame(event.frames[i], out);
  }
  if (event.frameCount == 0) out.append(" (none)");
}

void recordCrash(const Platform::CrashEvent& event) noexcept {
  const SteadyClock::time_point deadline = SteadyClock::now() + lockWait;
  const std::uint64_t thread = Platform::threadIdAtCrash();
  if (!claimCrashRecord(thread, deadline)) return;
  static constexpr std::string_view lineEnd = "\r\n";
  FixedText text(crashRecordText, sizeof crashRecordText - lineEnd.size());
  appendRecord(text, event, thread);
  // A record cut at the buffer's end still ends its line.
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < lineEnd.size(); ++i) crashRecordText[size + i] = lineEnd[i];
  Files::writeOutAtCrash(std::string_view(crashRecordText, size + lineEnd.size()), deadline);
  lastRecordingThread.store(thread, std::memory_order_release);
  recordingThread.store(0, std::memory_order_release);
}

// An uncaught exception of the program (or a noexcept function that threw):
// the record names the exception's text where it is a std::exception.
[[noreturn]] void onTerminate() noexcept {
  char cause[1024];
  FixedText text(cause, sizeof cause);
  text.append("std::terminate");
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& failure) {
      text.append(", uncaught exception: ").append(failure.what());
    } catch (...) {
      text.append(", uncaught exception of a type not derived from std::exception");
    }
  } else {
    text.append(" without an active exception");
  }
  const void* frames[64];
  Platform::CrashEvent event;
  event.cause = text.view();
  event.frames = frames;
  event.frameCount = Platform::captureStack(frames, sizeof frames / sizeof frames[0]);
  recordCrash(event);
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

void setCrashHandler(bool on) {
  if (!on) {
    removeCrashHandler();
    return;
  }
  if (crashHandlerOn) return;
  try {
    Platform::installCrashHandlers(&recordCrash);
  } catch (...) {
    Platform::removeCrashHandlers();
    throw;
  }
  previousTerminate = std::set_terminate(&onTerminate);
  crashHandlerOn = true;
}

void removeCrashHandler() noexcept {
  if (!crashHandlerOn) return;
  Platform::removeCrashHandlers();
  // A terminate handler set after ours stays; it may call ours, which stays
  // valid while the library is loaded.
  if (std::get_terminate() == &onTerminate) std::set_terminate(previousTerminate);
  crashHandlerOn = false;
}

}  // namespace QuorvixLog::Crash
