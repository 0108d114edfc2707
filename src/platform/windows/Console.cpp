#include "platform/Console.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace QuorvixLog::Platform {
namespace {

// spdlog's Windows console sink writes with WriteFile (the C stream in text
// mode would turn CR LF into CR CR LF), but to the handle it found when it was
// made: after the program redirects the stream, that handle is closed or
// belongs to something else. This one looks the handle up at each write.
class StandardStreamSink final : public spdlog::sinks::stdout_sink_base<spdlog::details::console_mutex> {
 public:
  explicit StandardStreamSink(FILE* stream) : stdout_sink_base(stream) {}

  void log(const spdlog::details::log_msg& msg) override {
    std::lock_guard<mutex_t> lock(mutex_);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file_)));
    // No console and no redirection (a GUI program): nothing to write to.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    ::fflush(file_);  // what the program itself wrote through the stream comes first
    DWORD written = 0;
    if (!::WriteFile(handle, formatted.data(), static_cast<DWORD>(formatted.size()), &written, nullptr)) {
      // spdlog's own text for this failure.
      throw spdlog::spdlog_ex("stdout_sink_base: WriteFile() failed. GetLastError(): " +
                              std::to_string(::GetLastError()));
    }
  }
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

std::shared_ptr<spdlog::sinks::sink> makeStandardOutputSink() { return std::make_shared<StandardStreamSink>(stdout); }

std::shared_ptr<spdlog::sinks::sink> makeStandardErrorSink() { return std::make_shared<StandardStreamSink>(stderr); }

std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return std::make_shared<DebuggerOutputSink>(); }

}  // namespace QuorvixLog::Platform
