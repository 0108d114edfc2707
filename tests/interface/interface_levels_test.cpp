// The level table through the exports.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Converts level names to values and back through the exports, and checks the codes for unknown
// names, unknown values and null pointers. NameCase pairs a name with its value for both
// directions. Outputs start with values that no success would give, which shows whether a call
// wrote to them.
struct NameCase {
  const char* name;
  QX_LOG_LogLevel value;
};

TEST(LevelFromString, MatchesWholeNamesIgnoringAsciiCase) {
  // "ALL" shares 0 with "verbose" and "Important" shares 4 with "warning", so several names can
  // lead to one value.
  const NameCase cases[] = {{"INFO", 3},    {"Info", 3},         {"info", 3},      {"verbose", 0}, {"trace", 1},
                            {"debug", 2},   {"warning", 4},      {"WaRnInG", 4},   {"error", 5},   {"critical", 6},
                            {"meta", 7},    {"Off", 0x7FFFFFFF}, {"ALL", 0},       {"Important", 4}};
  for (const auto& c : cases) {
    QX_LOG_LogLevel level = -99;
    EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, c.name, std::char_traits<char>::length(c.name)), QX_LOG_RESULT_OK)
        << c.name;
    EXPECT_EQ(level, c.value) << c.name;
  }
}

TEST(LevelFromString, RejectsEverythingElseAndLeavesTheOutputAlone) {
  // The explicit length of 5 keeps the zero byte inside the string, so it is compared as a fifth
  // character and does not match "info".
  const std::string rejects[] = {"information", "inf", "3", "", " info", "info ", "warn", std::string("info\0", 5),
                                 "\xC4nfo"};
  for (const auto& text : rejects) {
    QX_LOG_LogLevel level = -99;
    EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, text.data(), text.size()), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL) << text;
    EXPECT_EQ(level, -99) << text;
  }
}

TEST(LevelFromString, UsesOnlyTheGivenLength) {
  QX_LOG_LogLevel level = -1;
  // The length of 4 cuts the text to "info"; the characters after it are not considered.
  EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, "infoXYZ", 4), QX_LOG_RESULT_OK);
  EXPECT_EQ(level, 3);
}

TEST(LevelToString, GivesThePrimaryNameNeverAnAlias) {
  // Where names share a value, the answer is "verbose" for 0 and "warning" for 4.
  const NameCase cases[] = {{"verbose", 0}, {"trace", 1},    {"debug", 2}, {"info", 3},
                            {"warning", 4}, {"error", 5},    {"critical", 6},
                            {"meta", 7},    {"off", 0x7FFFFFFF}};
  for (const auto& c : cases) {
    const char* name = nullptr;
    size_t length = 99;
    ASSERT_EQ(QX_LOG_LogLevel_ToString(c.value, &name, &length), QX_LOG_RESULT_OK) << c.value;
    EXPECT_EQ(std::string(name, length), c.name);
    EXPECT_EQ(name[length], '\0');
  }
}

TEST(LevelToString, RejectsValuesWithoutNameAndLeavesOutputsAlone) {
  // 8 is one past meta, and 0x7FFFFFFE is one below off: the gap between them has no names.
  for (QX_LOG_LogLevel value : {8, -1, 0x7FFFFFFE, static_cast<QX_LOG_LogLevel>(0x80000000u)}) {
    const char* name = "untouched";
    size_t length = 42;
    EXPECT_EQ(QX_LOG_LogLevel_ToString(value, &name, &length), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL) << value;
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(length, 42u);
  }
}

TEST(LevelExports, NullPointersAreInvalidArgumentsNamedInTheMessage) {
  const char* name = nullptr;
  size_t length = 0;
  EXPECT_EQ(QX_LOG_LogLevel_FromString(nullptr, "info", 4), QX_LOG_RESULT_INVALID_ARGUMENT);
  // Read at once, since the null text below is a further failure that can replace the message.
  QX_LOG_GetLastErrorMessage(&name, &length);
  EXPECT_NE(std::string(name, length).find("level"), std::string::npos);

  QX_LOG_LogLevel level = 0;
  EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, nullptr, 3), QX_LOG_RESULT_INVALID_ARGUMENT);
  // With length 0 a null text counts as empty, and the empty text matches no level name, so the
  // code differs from the call above.
  EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, nullptr, 0), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);
  EXPECT_EQ(QX_LOG_LogLevel_ToString(3, nullptr, &length), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_LogLevel_ToString(3, &name, nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
}

}  // namespace
