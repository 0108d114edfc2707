#include "outputs/format/TextWriting.h"

#include <algorithm>
#include <ctime>
#include <iterator>

#include <spdlog/details/os.h>

#include "platform/Ids.h"

namespace QuorvixLog::TextWriting {

char* putNanoseconds(char* out, std::int64_t nanoseconds) {
  auto value = static_cast<std::size_t>(nanoseconds);
  if (value > 999999999u) return putDecimal(out, value);
  for (std::size_t i = 9; i-- > 0;) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + 9;
}

std::int64_t Stamps::update(const spdlog::details::log_msg& msg) {
  const auto sinceEpoch = msg.time.time_since_epoch();
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  if (second.count() != second_) refreshSecond(second.count());
  // A forked child has an id of its own.
  const std::uint32_t processId = Platform::currentProcessId();
  if (!haveProcessId_ || processId != processIdValue_) refreshProcessId(processId);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - second).count();
}

void Stamps::refreshSecond(std::int64_t second) {
  const std::tm utc = spdlog::details::os::gmtime(static_cast<std::time_t>(second));
  spdlog::memory_buf_t text;
  // spdlog prints the year as a plain number and the rest two digits wide.
  fmt::format_to(std::back_inserter(text), "{}-{:02}-{:02}T{:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                 utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  dateTimeSize_ = std::min(text.size(), sizeof dateTime_);
  std::copy(text.data(), text.data() + dateTimeSize_, dateTime_);
  second_ = second;
}

void Stamps::refreshProcessId(std::uint32_t id) {
  const fmt::format_int text(id);
  processIdSize_ = text.size();
  std::copy(text.data(), text.data() + text.size(), processId_);
  processIdValue_ = id;
  haveProcessId_ = true;
}

}  // namespace QuorvixLog::TextWriting
