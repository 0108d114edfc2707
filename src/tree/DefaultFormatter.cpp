/*
 * Builds the spdlog formatter for the library's lines and finds the length of a line without a
 * message by formatting one through that same formatter, so the length follows the pattern.
 */
#include "tree/DefaultFormatter.h"

#include <spdlog/pattern_formatter.h>

#include "platform/ProcessIdFlag.h"
#include "tree/SpdlogLevel.h"

namespace QuorvixLog {

std::unique_ptr<spdlog::formatter> makeDefaultFormatter() {
  spdlog::pattern_formatter::custom_flags flags;
  flags['P'] = std::make_unique<Platform::ProcessIdFlag>();
  return std::make_unique<spdlog::pattern_formatter>("[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v",
                                                     spdlog::pattern_time_type::utc, "\r\n", std::move(flags));
}

std::size_t emptyLineLength(std::string_view loggerName) {
  // With an empty payload only the bracketed prefix, one space and CR LF remain.
  const spdlog::details::log_msg record(spdlog::string_view_t(loggerName.data(), loggerName.size()),
                                        spdlogLevel(Level::Info), spdlog::string_view_t());
  spdlog::memory_buf_t line;
  makeDefaultFormatter()->format(record, line);
  return line.size();
}

}  // namespace QuorvixLog
