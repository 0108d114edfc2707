// The size and count arguments of log-file and log-important-file: a 32-bit
// unsigned decimal conversion on every platform, widened to 64 bits; sizes
// may carry a binary unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace QuorvixLog {

// A number argument taken apart: what the conversion reads and what it leaves.
struct WholeNumberParts {
  std::uint64_t value = 0;  // after a minus sign: negated modulo 2^32
  bool negative = false;
  std::string_view rest;  // the text after the digits
};

// Accepts leading white space and one sign and converts decimal digits up to
// the first other character. When no digit is converted it throws
// InvalidConfigurationException "Invalid arguments for <option> option, size
// and count must be whole numbers"; a magnitude above 4294967295 throws
// std::out_of_range "stoul argument out of range".
WholeNumberParts splitWholeNumber(std::string_view text, std::string_view option);

// A count: the rest after the digits is ignored ("3x" is 3, "-1" is
// 4294967295).
std::uint64_t parseWholeNumber(std::string_view text, std::string_view option);

// The factor of a size unit, case-insensitive: k, kb, kib (1024), m, mb, mib
// (1024^2), g, gb, gib (1024^3). Nothing for any other text, the empty one
// included.
std::optional<std::uint64_t> sizeUnitFactor(std::string_view unit);

// A size: a whole number, times the factor when the rest is a unit ("10M" is
// 10485760); any other rest is ignored, as for counts.
std::uint64_t parseSize(std::string_view text, std::string_view option);

}  // namespace QuorvixLog
