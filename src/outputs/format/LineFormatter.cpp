#include "outputs/format/LineFormatter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include <spdlog/details/os.h>

#include "common/LogLevels.h"
#include "common/SpdlogLevel.h"
#include "platform/Ids.h"

namespace QuorvixLog {
namespace {

// Writing through a cursor into space reserved once: fmt's buffer appends
// check capacity and copy piece by piece, which cost more than the line.
char* put(char* out, const char* text, std::size_t size) {
  // An empty view may have no address, which memcpy must not be given.
  if (size != 0) std::memcpy(out, text, size);
  return out + size;
}

char* put(char* out, std::string_view text) { return put(out, text.data(), text.size()); }

template <std::size_t N>
char* putLiteral(char* out, const char (&text)[N]) {
  return put(out, text, N - 1);
}

template <typename Number>
char* putDecimal(char* out, Number value) {
  const fmt::format_int text(value);
  return put(out, text.data(), text.size());
}

// spdlog's "%F": the nanoseconds of the second as an unsigned number at least
// nine digits wide. Before 1970 truncation towards zero makes them negative,
// and spdlog prints their unsigned form; so does this.
char* putNanoseconds(char* out, std::int64_t nanoseconds) {
  auto value = static_cast<std::size_t>(nanoseconds);
  if (value > 999999999u) return putDecimal(out, value);
  for (std::size_t i = 9; i-- > 0;) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + 9;
}

// The longest decimal text of a 64-bit number.
constexpr std::size_t decimalRoom = 20;

}  // namespace

void LineFormatter::refreshSecond(std::int64_t second) {
  const std::tm utc = spdlog::details::os::gmtime(static_cast<std::time_t>(second));
  spdlog::memory_buf_t text;
  // spdlog prints the year as a plain number and the rest two digits wide.
  fmt::format_to(std::back_inserter(text), "{}-{:02}-{:02}T{:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                 utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  dateTimeSize_ = std::min(text.size(), sizeof dateTime_);
  std::copy(text.data(), text.data() + dateTimeSize_, dateTime_);
  second_ = second;
}

void LineFormatter::refreshProcessId(std::uint32_t id) {
  const fmt::format_int text(id);
  processIdSize_ = text.size();
  std::copy(text.data(), text.data() + text.size(), processId_);
  processIdValue_ = id;
  haveProcessId_ = true;
}

void LineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  const auto sinceEpoch = msg.time.time_since_epoch();
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  if (second.count() != second_) refreshSecond(second.count());
  // A forked child has an id of its own.
  const std::uint32_t processId = Platform::currentProcessId();
  if (!haveProcessId_ || processId != processIdValue_) refreshProcessId(processId);

  const std::string_view level = printedLevelName(static_cast<LogLevel>(msg.level));
  const std::size_t start = dest.size();
  const std::size_t room = sizeof "[] [.] [:] [] \r\n" + level.size() + dateTimeSize_ + decimalRoom + processIdSize_ +
                           decimalRoom + msg.logger_name.size() + msg.payload.size();
  dest.resize(start + room);
  char* out = dest.data() + start;
  out = putLiteral(out, "[");
  // The level word, without its padding, is the part a console colours.
  msg.color_range_start = static_cast<std::size_t>(out - dest.data());
  msg.color_range_end = msg.color_range_start + level.substr(0, level.find(' ')).size();
  out = put(out, level);
  out = putLiteral(out, "] [");
  out = put(out, dateTime_, dateTimeSize_);
  out = putLiteral(out, ".");
  out = putNanoseconds(out, std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - second).count());
  out = putLiteral(out, "] [");
  out = put(out, processId_, processIdSize_);
  out = putLiteral(out, ":");
  out = putDecimal(out, msg.thread_id);
  out = putLiteral(out, "] [");
  out = put(out, msg.logger_name.data(), msg.logger_name.size());
  out = putLiteral(out, "] ");
  out = put(out, msg.payload.data(), msg.payload.size());
  out = putLiteral(out, "\r\n");
  dest.resize(static_cast<std::size_t>(out - dest.data()));
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const { return std::make_unique<LineFormatter>(); }

std::unique_ptr<spdlog::formatter> makeLineFormatter() { return std::make_unique<LineFormatter>(); }

std::size_t emptyLineLength(std::string_view loggerName) {
  const spdlog::details::log_msg record(spdlog::string_view_t(loggerName.data(), loggerName.size()),
                                        spdlogLevel(Level::Info), spdlog::string_view_t());
  spdlog::memory_buf_t line;
  LineFormatter().format(record, line);
  return line.size();
}

}  // namespace QuorvixLog
