#include "config/WholeNumber.h"

#include <stdexcept>

#include "common/Exceptions.h"

namespace QuorvixLog {

namespace {

constexpr std::uint64_t maxMagnitude = 0xFFFFFFFFu;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Written out rather than std::stoul: unsigned long is 64 bits wide on Linux
// and 32 on Windows, and both must give the same answers.
std::uint64_t parseWholeNumber(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size() && isSpace(text[position])) ++position;
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  if (position == text.size() || !isDigit(text[position]))
    throw InvalidConfigurationException("Invalid arguments for log-file option, size and count must be whole numbers");
  std::uint64_t magnitude = 0;
  for (; position < text.size() && isDigit(text[position]); ++position) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[position] - '0');
    if (magnitude > maxMagnitude) throw std::out_of_range("stoul argument out of range");
  }
  return negative ? (0x100000000u - magnitude) & maxMagnitude : magnitude;
}

}  // namespace QuorvixLog
