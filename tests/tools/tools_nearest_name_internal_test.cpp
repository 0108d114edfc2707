// The checker's suggestions for mistyped option names and level words.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "check/NearestName.h"

using QuorvixLog::Check::nearestName;

namespace {

const std::vector<std::string_view> options{"log-auto-config-file", "log-config-file", "log-console",
                                            "log-enforce-init",     "log-file",        "log-level",
                                            "log-name",             "log-important-file"};
const std::vector<std::string_view> levels{"verbose", "trace", "debug", "info", "warning", "error",
                                           "critical", "meta", "off", "all", "important"};

TEST(NearestName, SuggestsOnlyCloseNames) {
  struct Case {
    std::string_view word;
    const std::vector<std::string_view>* names;
    std::optional<std::string_view> expected;
  };
  const Case cases[] = {
      {"log-levle", &options, "log-level"},        // swapped neighbours
      {"log-levels", &options, "log-level"},       // one more character
      {"LOG-LEVEL", &options, "log-level"},        // case only
      {"logfile", &options, "log-file"},           // one missing
      {"log-consol", &options, "log-console"},     // the start of a name
      {"log-fiel", &options, "log-file"},          // swapped at the end
      {"log-important", &options, "log-important-file"},
      {"lg-nme", &options, "log-name"},            // two edits
      {"lognm", &options, std::nullopt},           // three edits
      {"verbosity", &options, std::nullopt},
      {"#", &options, std::nullopt},
      {"warn", &levels, "warning"},
      {"Warn", &levels, "warning"},
      {"err", &levels, "error"},
      {"crit", &levels, "critical"},
      {"debgu", &levels, "debug"},
      {"inf", &levels, "info"},
      {"in", &levels, std::nullopt},               // too short to be the start of a name
      {"loud", &levels, std::nullopt},
      {"", &levels, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestName(c.word, *c.names), c.expected) << c.word;
}

TEST(NearestName, LongWordsGetNoSuggestion) {
  EXPECT_EQ(nearestName(std::string(100000, 'x'), options), std::nullopt);
}

}  // namespace
