// The pieces every record format writes: a cursor over space reserved in the
// destination, and the date, time and process id texts kept between records.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <spdlog/details/log_msg.h>
#include <spdlog/fmt/fmt.h>

namespace QuorvixLog::TextWriting {

// Writing through a cursor into space reserved once: fmt's buffer appends
// check capacity and copy piece by piece, which cost more than the line.
inline char* put(char* out, const char* text, std::size_t size) {
  // An empty view may have no address, which memcpy must not be given.
  if (size != 0) std::memcpy(out, text, size);
  return out + size;
}

inline char* put(char* out, std::string_view text) { return put(out, text.data(), text.size()); }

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
char* putNanoseconds(char* out, std::int64_t nanoseconds);

// The longest decimal text of a 64-bit number.
constexpr std::size_t decimalRoom = 20;

// "YYYY-MM-DDTHH:MM:SS" of the current second in UTC and the process id text,
// refreshed when the second or the id (after a fork) changes. Used by one
// formatter, one thread at a time.
class Stamps {
 public:
  // Brings both texts up to date for msg; returns the nanoseconds of its second.
  std::int64_t update(const spdlog::details::log_msg& msg);
  std::string_view dateTime() const noexcept { return {dateTime_, dateTimeSize_}; }
  std::string_view processId() const noexcept { return {processId_, processIdSize_}; }

 private:
  void refreshSecond(std::int64_t second);
  void refreshProcessId(std::uint32_t id);

  // Longer for years past 9999.
  char dateTime_[40] = {};
  std::size_t dateTimeSize_ = 0;
  std::int64_t second_ = INT64_MIN;
  char processId_[12] = {};
  std::size_t processIdSize_ = 0;
  std::uint32_t processIdValue_ = 0;
  bool haveProcessId_ = false;
};

}  // namespace QuorvixLog::TextWriting
