/*
 * Supplies the context values that remote formats add to a record. The program's and host's names
 * are read on first ask and then kept, so a later change of host name goes unseen; a thread's name
 * is asked for anew each time, through a function pointer that is null until one is installed.
 */
#include "outputs/remote/RecordContext.h"

#include <atomic>
#include <exception>
#include <string_view>

#include "common/Lasting.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Sockets.h"

namespace QuorvixLog::Remote {
namespace {

std::atomic<ThreadNameSource> installedThreadNameSource{nullptr};

std::string executableName() {
  std::string name;
  try {
    name = Platform::narrowFromPath(Platform::executablePath().filename());
  } catch (const std::exception&) {
  }
  constexpr std::string_view suffix = ".exe";
  // Strictly longer, so a file named just ".exe" keeps its name. The ending is compared in lower
  // case: "Tool.EXE" gives "Tool".
  if (name.size() > suffix.size()) {
    std::string tail = name.substr(name.size() - suffix.size());
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == suffix) name.resize(name.size() - suffix.size());
  }
  return name.empty() ? std::string("QuorvixLog") : name;
}

}  // namespace

int syslogSeverity(LogLevel level) noexcept {
  switch (level) {
    case Level::Info:
      return 6;
    case Level::Warning:
      return 4;
    case Level::Error:
      return 3;
    case Level::Critical:
      return 2;
    case Level::Meta:
      return 5;
    default:
      return 7;
  }
}

const std::string& programName() {
  static Lasting<const std::string> name(executableName());
  return *name;
}

const std::string& hostNameOnce() {
  static Lasting<const std::string> name(Platform::hostName());
  return *name;
}

void installThreadNameSource(ThreadNameSource source) noexcept { installedThreadNameSource.store(source); }

bool threadNameOf(std::uint64_t threadId, std::string& name) {
  const ThreadNameSource source = installedThreadNameSource.load(std::memory_order_relaxed);
  return source != nullptr && source(threadId, name);
}

}  // namespace QuorvixLog::Remote
