#include "platform/Console.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <spdlog/sinks/stdout_sinks.h>

namespace QuorvixLog::Platform {
namespace {

// A terminal that shows colour, as the stream is now: a program may redirect
// it after the first record. TERM is read each time like the descriptor, but
// only when the stream is a terminal, which a file or pipe never pays for.
bool isColorTerminal(std::FILE* stream) {
  if (::isatty(::fileno(stream)) != 1) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

// spdlog's sink writes through the C stream, which follows the file
// descriptor; this one also colours the level part on a terminal.
class StandardStreamSink final : public spdlog::sinks::stdout_sink_base<spdlog::details::console_mutex> {
 public:
  StandardStreamSink(std::FILE* stream, ConsoleColor color) : stdout_sink_base(stream), color_(color) {}

  void log(const spdlog::details::log_msg& msg) override {
    std::lock_guard<mutex_t> lock(mutex_);
    // A formatter that marks no level part leaves the range empty.
    msg.color_range_start = msg.color_range_end = 0;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    const std::string_view line(formatted.data(), formatted.size());
    if (isColorRange(msg.color_range_start, msg.color_range_end, line.size()) && wantsColor()) {
      const std::string colored =
          ansiColoredLine(line, msg.color_range_start, msg.color_range_end, static_cast<LogLevel>(msg.level));
      std::fwrite(colored.data(), 1, colored.size(), file_);
    } else {
      std::fwrite(line.data(), 1, line.size(), file_);
    }
    std::fflush(file_);
  }

 private:
  bool wantsColor() const {
    switch (color_) {
      case ConsoleColor::On:
        return true;
      case ConsoleColor::Off:
        return false;
      case ConsoleColor::Auto:
        break;
    }
    return !noColorRequested() && isColorTerminal(file_);
  }

  const ConsoleColor color_;
};

}  // namespace

std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink(ConsoleColor color) {
  return std::make_shared<StandardStreamSink>(stdout, color);
}

std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink(ConsoleColor color) {
  return std::make_shared<StandardStreamSink>(stderr, color);
}

// No debugger output channel.
std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return nullptr; }

}  // namespace QuorvixLog::Platform
