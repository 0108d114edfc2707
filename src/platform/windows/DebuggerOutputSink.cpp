/*
 * Provides a spdlog sink that writes formatted messages to an attached debugger, with the base
 * class's mutex held.
 */
#include "platform/DebuggerOutputSink.h"

#include <windows.h>

#include <mutex>

#include <spdlog/sinks/base_sink.h>

namespace QuorvixLog::Platform {
namespace {

class DebuggerOutputSink final : public spdlog::sinks::base_sink<std::mutex> {
 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Tested first to spare the formatting.
    if (!::IsDebuggerPresent()) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // OutputDebugStringA reads up to a NUL.
    formatted.push_back('\0');
    ::OutputDebugStringA(formatted.data());
  }
  void flush_() override {}
};

}  // namespace

std::shared_ptr<spdlog::sinks::sink> makeDebuggerOutputSink() { return std::make_shared<DebuggerOutputSink>(); }

}  // namespace QuorvixLog::Platform
