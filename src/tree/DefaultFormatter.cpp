#include "tree/DefaultFormatter.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <spdlog/details/os.h>

#include "common/LogLevels.h"
#include "platform/ProcessId.h"

namespace QuorvixLog {
namespace {

void appendText(spdlog::memory_buf_t& dest, const char* text, std::size_t size) { dest.append(text, text + size); }

void appendText(spdlog::memory_buf_t& dest, std::string_view text) {
  dest.append(text.data(), text.data() + text.size());
}

template <std::size_t N>
void appendLiteral(spdlog::memory_buf_t& dest, const char (&text)[N]) {
  dest.append(text, text + N - 1);
}

template <typename Number>
void appendDecimal(spdlog::memory_buf_t& dest, Number value) {
  const fmt::format_int text(value);
  dest.append(text.data(), text.data() + text.size());
}

// Exactly width digits, zeros in front; value has no more digits than that.
template <std::size_t Width>
void appendFixed(char* out, std::uint64_t value) {
  for (std::size_t i = Width; i-- > 0;) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// spdlog's "%F": the nanoseconds of the second as an unsigned number at least
// nine digits wide. Before 1970 truncation towards zero makes them negative,
// and spdlog prints their unsigned form; so does this.
void appendNanoseconds(spdlog::memory_buf_t& dest, std::int64_t nanoseconds) {
  const auto value = static_cast<std::size_t>(nanoseconds);
  if (value > 999999999u) {
    appendDecimal(dest, value);
    return;
  }
  char digits[9];
  appendFixed<9>(digits, value);
  dest.append(digits, digits + 9);
}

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

  appendLiteral(dest, "[");
  appendText(dest, printedLevelName(static_cast<LogLevel>(msg.level)));
  appendLiteral(dest, "] [");
  appendText(dest, dateTime_, dateTimeSize_);
  appendLiteral(dest, ".");
  appendNanoseconds(dest, std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - second).count());
  appendLiteral(dest, "] [");
  appendText(dest, processId_, processIdSize_);
  appendLiteral(dest, ":");
  appendDecimal(dest, msg.thread_id);
  appendLiteral(dest, "] [");
  appendText(dest, msg.logger_name.data(), msg.logger_name.size());
  appendLiteral(dest, "] ");
  appendText(dest, msg.payload.data(), msg.payload.size());
  appendLiteral(dest, "\r\n");
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const { return std::make_unique<LineFormatter>(); }

std::unique_ptr<spdlog::formatter> makeDefaultFormatter() { return std::make_unique<LineFormatter>(); }

}  // namespace QuorvixLog
