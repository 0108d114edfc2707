#include "outputs/format/TextWriting.h"

#include <algorithm>
#include <iterator>

#include "common/CivilDate.h"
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

// Without gmtime, which takes the C library's time zone lock: records are
// formatted by many threads at once, outside every lock a fork waits for, and
// a child forked while another thread held that lock would wait for ever.
void Stamps::refreshSecond(std::int64_t second) {
  const auto [day, ofDay] = floorDivide(second, 86400);
  const CivilDate date = civilDateOfDay(day);
  spdlog::memory_buf_t text;
  // spdlog prints the year as a plain number and the rest two digits wide.
  fmt::format_to(std::back_inserter(text), "{}-{:02}-{:02}T{:02}:{:02}:{:02}", date.year, date.month, date.day,
                 ofDay / 3600, ofDay / 60 % 60, ofDay % 60);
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
