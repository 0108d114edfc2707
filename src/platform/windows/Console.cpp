#include "platform/Console.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace QuorvixLog::Platform {
namespace {

[[noreturn]] void failConsoleWrite(const char* call) {
  // spdlog's wording for its own failed writes.
  throw spdlog::spdlog_ex(std::string("stdout_sink_base: ") + call +
                          "() failed. GetLastError(): " + std::to_string(::GetLastError()));
}

void writeBytes(HANDLE handle, std::string_view bytes) {
  DWORD written = 0;
  if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    failConsoleWrite("WriteFile");
}

// UTF-8 to the console as UTF-16, so that the console's code page does not
// matter. In pieces that end on a whole UTF-8 sequence, which bounds the
// conversion buffer and keeps sizes within an int; bytes that are no UTF-8
// show as U+FFFD.
void writeConsoleText(HANDLE handle, std::string_view text) {
  constexpr std::size_t piece = 16384;
  std::wstring wide;
  while (!text.empty()) {
    std::size_t size = std::min(text.size(), piece);
    if (size < text.size()) {
      // Back to the start of a sequence, at most three continuation bytes.
      std::size_t start = size;
      while (start > size - 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) size = start;
    }
    const int length = static_cast<int>(size);
    const int wideLength = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (wideLength <= 0) failConsoleWrite("MultiByteToWideChar");
    wide.resize(static_cast<std::size_t>(wideLength));
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), wideLength);
    const wchar_t* next = wide.data();
    DWORD left = static_cast<DWORD>(wideLength);
    while (left > 0) {
      DWORD written = 0;
      if (!::WriteConsoleW(handle, next, left, &written, nullptr) || written == 0) failConsoleWrite("WriteConsoleW");
      next += written;
      left -= written;
    }
    text.remove_prefix(size);
  }
}

// The console attributes of a level's colour over the current background;
// the same colours as the ANSI escapes.
WORD levelAttributes(LogLevel level, WORD current) {
  const WORD background = current & (BACKGROUND_BLUE | BACKGROUND_GREEN | BACKGROUND_RED | BACKGROUND_INTENSITY);
  constexpr WORD white = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  switch (level) {
    case Level::Verbose:
      return background | FOREGROUND_INTENSITY;
    case Level::Trace:
      return background | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
    case Level::Debug:
      return background | FOREGROUND_GREEN | FOREGROUND_BLUE;
    case Level::Info:
      return background | FOREGROUND_GREEN;
    case Level::Warning:
      return background | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    case Level::Error:
      return background | FOREGROUND_RED | FOREGROUND_INTENSITY;
    case Level::Critical:
      return white | FOREGROUND_INTENSITY | BACKGROUND_RED;
    default:
      return background | FOREGROUND_RED | FOREGROUND_BLUE;
  }
}

// Restores the console's attributes, also when a write in between fails.
class AttributesRestorer {
 public:
  AttributesRestorer(HANDLE handle, WORD attributes) : handle_(handle), attributes_(attributes) {}
  ~AttributesRestorer() { ::SetConsoleTextAttribute(handle_, attributes_); }
  AttributesRestorer(const AttributesRestorer&) = delete;
  AttributesRestorer& operator=(const AttributesRestorer&) = delete;

 private:
  HANDLE handle_;
  WORD attributes_;
};

// spdlog's Windows console sink writes with WriteFile (the C stream in text
// mode would turn CR LF into CR CR LF), but to the handle it found when it was
// made: after the program redirects the stream, that handle is closed or
// belongs to something else. This one looks the handle up at each write, and
// tells a console from a file or pipe there too.
class StandardStreamSink final : public spdlog::sinks::stdout_sink_base<spdlog::details::console_mutex> {
 public:
  StandardStreamSink(FILE* stream, ConsoleColor color) : stdout_sink_base(stream), color_(color) {}

  void log(const spdlog::details::log_msg& msg) override {
    std::lock_guard<mutex_t> lock(mutex_);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file_)));
    // No console and no redirection (a GUI program): nothing to write to.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    // A formatter that marks no level part leaves the range empty.
    msg.color_range_start = msg.color_range_end = 0;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    ::fflush(file_);  // what the program itself wrote through the stream comes first
    const std::string_view line(formatted.data(), formatted.size());
    const bool marked = isColorRange(msg.color_range_start, msg.color_range_end, line.size());
    const auto level = static_cast<LogLevel>(msg.level);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
      const bool colored =
          marked && (color_ == ConsoleColor::On || (color_ == ConsoleColor::Auto && !noColorRequested()));
      CONSOLE_SCREEN_BUFFER_INFO info{};
      if (!colored || !::GetConsoleScreenBufferInfo(handle, &info)) {
        writeConsoleText(handle, line);
        return;
      }
      writeConsoleText(handle, line.substr(0, msg.color_range_start));
      {
        AttributesRestorer restorer(handle, info.wAttributes);
        ::SetConsoleTextAttribute(handle, levelAttributes(level, info.wAttributes));
        writeConsoleText(handle, line.substr(msg.color_range_start, msg.color_range_end - msg.color_range_start));
      }
      writeConsoleText(handle, line.substr(msg.color_range_end));
      return;
    }
    if (marked && color_ == ConsoleColor::On) {
      writeBytes(handle, ansiColoredLine(line, msg.color_range_start, msg.color_range_end, level));
    } else {
      writeBytes(handle, line);
    }
  }

 private:
  const ConsoleColor color_;
};

class DebuggerOutputSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!::IsDebuggerPresent()) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    formatted.push_back('\0');
    ::OutputDebugStringA(formatted.data());
  }
  void flush_() override {}
};

}  // namespace

std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink(ConsoleColor color) {
  return std::make_shared<StandardStreamSink>(stdout, color);
}

std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink(ConsoleColor color) {
  return std::make_shared<StandardStreamSink>(stderr, color);
}

std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return std::make_shared<DebuggerOutputSink>(); }

}  // namespace QuorvixLog::Platform
