/*
 * Compares in lower case and scores each candidate by edit distance, or more leniently when one
 * word begins the other. A candidate further off than its own length permits is dropped, and the
 * closest survivor is returned in its original spelling.
 */
#include "check/NearestName.h"

#include <algorithm>
#include <string>

namespace QuorvixLog::Check {

namespace {

// Only A to Z change, whatever the locale; bytes outside ASCII pass through untouched.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Optimal string alignment: edits plus swaps of neighbouring characters.
std::size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b, so row and
  // column 0 are pure insertions or deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Without this step "ab" against "ba" would cost 2 substitutions; as a swap it costs 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Both arguments must already be in lower case. "warn" against "warning" is 3 insertions but
// counts as 1; shared starts under three characters get no such discount.
std::size_t closeness(const std::string& word, const std::string& name) {
  const std::size_t shorter = std::min(word.size(), name.size());
  const bool startsTheOther = shorter >= 3 && word.compare(0, shorter, name, 0, shorter) == 0;
  const std::size_t distance = editDistance(word, name);
  return startsTheOther ? std::min<std::size_t>(distance, 1) : distance;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return lowered(a) == lowered(b); }

std::optional<std::string_view> nearestName(std::string_view word, const std::vector<std::string_view>& names) {
  // Words of a mebibyte are not typos; the distance table would be huge.
  constexpr std::size_t longestWordConsidered = 64;
  if (word.size() > longestWordConsidered) return std::nullopt;
  const std::string lowerWord = lowered(word);
  std::optional<std::string_view> best;
  std::size_t bestDistance = 0;
  for (const std::string_view name : names) {
    const std::size_t distance = closeness(lowerWord, lowered(name));
    // A name of 4 characters allows 1 edit, one of 6 or of 12 allows 2.
    const std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 2);
    if (distance > allowed) continue;
    if (!best || distance < bestDistance) {
      // The result views the caller's characters, not the temporary lowered copy, so it lives only
      // as long as they do.
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace QuorvixLog::Check
