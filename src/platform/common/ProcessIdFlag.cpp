/*
 * Writes the cached process id in decimal, padded only when the pattern asks for it.
 */
#include "platform/ProcessIdFlag.h"

#include <spdlog/details/fmt_helper.h>

#include "platform/ProcessId.h"

namespace QuorvixLog::Platform {

void ProcessIdFlag::format(const spdlog::details::log_msg&, const std::tm&, spdlog::memory_buf_t& dest) {
  const std::uint32_t id = currentProcessId();
  if (!padinfo_.enabled()) {
    spdlog::details::fmt_helper::append_int(id, dest);
    return;
  }
  // Named so that it outlives the append: its destructor adds the padding that belongs after the
  // digits.
  spdlog::details::scoped_padder padder(spdlog::details::fmt_helper::count_digits(id), padinfo_, dest);
  spdlog::details::fmt_helper::append_int(id, dest);
}

std::unique_ptr<spdlog::custom_flag_formatter> ProcessIdFlag::clone() const {
  auto copy = std::make_unique<ProcessIdFlag>();
  // A new flag starts without padding, so the clone would otherwise lose the pattern's width.
  copy->set_padding_info(padinfo_);
  return copy;
}

}  // namespace QuorvixLog::Platform
