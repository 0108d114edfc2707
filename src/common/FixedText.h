// Text built in a fixed buffer, for places that must not allocate (a signal
// handler, the end of a crashed process). What does not fit is cut off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace QuorvixLog {

class FixedText {
 public:
  FixedText(char* buffer, std::size_t capacity) noexcept : data_(buffer), capacity_(capacity) {}

  FixedText& append(std::string_view text) noexcept {
    const std::size_t room = capacity_ - size_;
    const std::size_t count = text.size() < room ? text.size() : room;
    if (count != 0) std::memcpy(data_ + size_, text.data(), count);
    size_ += count;
    return *this;
  }
  FixedText& append(char c) noexcept { return append(std::string_view(&c, 1)); }

  FixedText& decimal(std::uint64_t value) noexcept {
    char digits[20];
    std::size_t count = 0;
    do {
      digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    return append(std::string_view(digits + sizeof digits - count, count));
  }
  FixedText& signedDecimal(std::int64_t value) noexcept {
    if (value >= 0) return decimal(static_cast<std::uint64_t>(value));
    append('-');
    return decimal(0 - static_cast<std::uint64_t>(value));
  }
  // At least minDigits digits, zeros in front.
  FixedText& padded(std::uint64_t value, std::size_t minDigits) noexcept {
    std::uint64_t rest = value;
    std::size_t digits = 1;
    while (rest >= 10) {
      rest /= 10;
      ++digits;
    }
    for (; digits < minDigits; ++digits) append('0');
    return decimal(value);
  }
  // "0x" and lower-case hexadecimal digits without leading zeros.
  FixedText& hex(std::uint64_t value) noexcept {
    static constexpr char alphabet[] = "0123456789abcdef";
    char digits[16];
    std::size_t count = 0;
    do {
      digits[sizeof digits - ++count] = alphabet[value & 0xf];
      value >>= 4;
    } while (value != 0);
    append("0x");
    return append(std::string_view(digits + sizeof digits - count, count));
  }

  std::string_view view() const noexcept { return {data_, size_}; }
  std::size_t size() const noexcept { return size_; }
  void clear() noexcept { size_ = 0; }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

}  // namespace QuorvixLog
