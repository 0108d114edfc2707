// The per-thread last error message, as a client sees it.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Reads the stored error text as a client would and checks when it is kept and which thread it
// belongs to. Most tests first force a failure with a null argument, then make further calls and
// compare. Each read also checks for a non-null, terminated text and returns a copy.
std::string lastError() {
  const char* text = nullptr;
  size_t length = 99;
  QX_LOG_GetLastErrorMessage(&text, &length);
  EXPECT_NE(text, nullptr);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, length);
}

// A failure that stores the name of the bad argument.
void failWithNullLevelPointer() { ASSERT_EQ(QX_LOG_LogLevel_FromString(nullptr, "info", 4), QX_LOG_RESULT_INVALID_ARGUMENT); }

TEST(LastErrorMessage, IsEmptyAndNotNullOnAFreshThread) {
  // The test's own thread may hold a message from an earlier test; a new one cannot.
  std::thread([] { EXPECT_EQ(lastError(), ""); }).join();
}

TEST(LastErrorMessage, SurvivesSuccessesAndCodesWithoutMessage) {
  failWithNullLevelPointer();
  const std::string message = lastError();
  // Without this, two empty texts would compare equal and prove nothing.
  ASSERT_FALSE(message.empty());
  QX_LOG_LogLevel level = 0;
  EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, "info", 4), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_LogLevel_FromString(&level, "nope", 4), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);
  EXPECT_EQ(lastError(), message);
}

TEST(LastErrorMessage, SkipsNullOutputPointers) {
  failWithNullLevelPointer();
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(nullptr, &length);
  EXPECT_EQ(length, lastError().size());
  const char* text = nullptr;
  QX_LOG_GetLastErrorMessage(&text, nullptr);
  EXPECT_EQ(std::string(text), lastError());
}

TEST(LastErrorMessage, BelongsToTheFailingThread) {
  failWithNullLevelPointer();
  const std::string mine = lastError();
  std::string other = "unset";
  std::thread([&] {
    // A different null argument gives a different text, so a shared message would be noticed.
    EXPECT_EQ(QX_LOG_LogLevel_ToString(3, nullptr, nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
    other = lastError();
  }).join();
  EXPECT_NE(other, mine);
  EXPECT_NE(other.find("name"), std::string::npos);
  EXPECT_EQ(lastError(), mine);
}

}  // namespace
