/*
 * Number arguments are read by hand in a single pass: splitWholeNumber skips white space, takes
 * one sign, gathers digits and hands back a view of what follows. parseWholeNumber drops that
 * remainder, while parseSize looks it up in the unit table and multiplies. Nothing is kept between
 * calls, and the remainder points into the caller's text, so it must not outlive it.
 */
#include "config/WholeNumber.h"

#include <array>
#include <stdexcept>
#include <string>

#include "common/Exceptions.h"
#include "config/ErrorTexts.h"

namespace QuorvixLog {

namespace {

constexpr std::uint64_t maxMagnitude = 0xFFFFFFFFu;

// Independent of the locale, and a negative char simply does not match, where std::isspace would
// be undefined.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct SizeUnit {
  std::string_view spelling;  // lower case
  std::uint64_t factor;
};

constexpr std::array<SizeUnit, 9> sizeUnits{{
    {"k", 1024u},
    {"kb", 1024u},
    {"kib", 1024u},
    {"m", 1024u * 1024u},
    {"mb", 1024u * 1024u},
    {"mib", 1024u * 1024u},
    {"g", 1024u * 1024u * 1024u},
    {"gb", 1024u * 1024u * 1024u},
    {"gib", 1024u * 1024u * 1024u},
}};

bool equalsLowerCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (lowerAsciiLetter(text[i]) != lower[i]) return false;
  return true;
}

}  // namespace

// Written out rather than std::stoul: unsigned long is 64 bits wide on Linux
// and 32 on Windows, and both must give the same answers.
WholeNumberParts splitWholeNumber(std::string_view text, std::string_view option) {
  std::size_t position = 0;
  while (position < text.size() && isSpace(text[position])) ++position;
  WholeNumberParts parts;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    parts.negative = text[position] == '-';
    ++position;
  }
  // The sign must touch the digits: "- 5" ends here, as does an empty text.
  if (position == text.size() || !isDigit(text[position])) {
    std::string message(ConfigErrorText::notAWholeNumberBefore);
    message.append(option).append(ConfigErrorText::notAWholeNumberAfter);
    throw InvalidConfigurationException(message);
  }
  std::uint64_t magnitude = 0;
  for (; position < text.size() && isDigit(text[position]); ++position) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[position] - '0');
    // Checked after each digit, so the next multiplication starts from at most 4294967295 and
    // cannot wrap 64 bits, however long the digit run.
    if (magnitude > maxMagnitude) throw std::out_of_range(ConfigErrorText::numberOutOfRange);
  }
  // The mask matters for "-0": the difference is then 2^32 itself and must come back as 0.
  parts.value = parts.negative ? (0x100000000u - magnitude) & maxMagnitude : magnitude;
  parts.rest = text.substr(position);
  return parts;
}

std::uint64_t parseWholeNumber(std::string_view text, std::string_view option) {
  return splitWholeNumber(text, option).value;
}

std::optional<std::uint64_t> sizeUnitFactor(std::string_view unit) {
  // The whole text must match, so "10 M" leaves " M", finds no unit and parseSize gives 10.
  for (const SizeUnit& entry : sizeUnits)
    if (equalsLowerCase(unit, entry.spelling)) return entry.factor;
  return std::nullopt;
}

std::uint64_t parseSize(std::string_view text, std::string_view option) {
  const WholeNumberParts parts = splitWholeNumber(text, option);
  // At most (2^32 - 1) * 2^30: no overflow in 64 bits.
  return parts.value * sizeUnitFactor(parts.rest).value_or(1);
}

}  // namespace QuorvixLog
