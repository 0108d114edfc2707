// The size and count arguments of log-file: a 32-bit unsigned decimal
// conversion on every platform, widened to 64 bits.
#pragma once

#include <cstdint>
#include <string_view>

namespace QuorvixLog {

// Accepts leading white space and one sign, converts decimal digits up to the
// first other character and ignores the rest ("10k" is 10). A minus sign
// negates modulo 2^32 ("-1" is 4294967295). When no digit is converted it
// throws InvalidConfigurationException "Invalid arguments for log-file
// option, size and count must be whole numbers"; a magnitude above 4294967295
// throws std::out_of_range "stoul argument out of range".
std::uint64_t parseWholeNumber(std::string_view text);

}  // namespace QuorvixLog
