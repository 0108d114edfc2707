// The valid name that a mistyped word most likely meant.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace QuorvixLog::Check {

// The closest of names to word, ignoring ASCII case: fewest single-character
// insertions, deletions, substitutions and swaps of neighbours, a word that
// is the start of a name (or a name the start of the word) counting as one,
// and at most one such edit per three characters of the name (at most two).
// The first of equally close names wins; nothing when none is close.
std::optional<std::string_view> nearestName(std::string_view word, const std::vector<std::string_view>& names);

// Equal but for ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace QuorvixLog::Check
