// The "%P" flag of the line format, printing the cached process id.
#pragma once

#include <memory>

#include <spdlog/pattern_formatter.h>

namespace QuorvixLog::Platform {

// Prints exactly what spdlog's own "%P" prints (the process id in decimal,
// padded as the pattern asks), without asking the kernel for each line.
// Registered under 'P' it takes the place of the built-in flag.
class ProcessIdFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm& time, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::custom_flag_formatter> clone() const override;
};

}  // namespace QuorvixLog::Platform
