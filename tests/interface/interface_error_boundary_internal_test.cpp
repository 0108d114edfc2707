// The error boundary's mapping from exceptions to codes and messages.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <thread>

#include "interface/ErrorBoundary.h"

using namespace QuorvixLog;

namespace {

// Throws chosen exceptions inside runInErrorBoundary and checks the returned code and the text
// that lastErrorMessage then gives. codeOf turns a throwing callable into a boundary body, and
// message copies the stored text so that a later failure cannot change the compared value. The
// text is per thread and outlives the call that stored it, so each test first raises the failure
// it wants to read.
template <class Thrower>
int codeOf(Thrower thrower) {
  return runInErrorBoundary([&]() -> int {
    thrower();
    // Reached only if thrower returns normally, so an expected failure code proves that the
    // exception was raised and caught.
    return QX_LOG_RESULT_OK;
  });
}

std::string message() { return std::string(lastErrorMessage()); }

TEST(ErrorBoundary, MapsEachExceptionKindToItsCodeAndStoresWhat) {
  struct Case {
    int code;
    std::string text;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {QX_LOG_RESULT_NAME_COLLISION, "collision", [] { throw NameCollisionException("collision"); }},
      {QX_LOG_RESULT_INVALID_NAME, "bad name", [] { throw InvalidNameException("bad name"); }},
      {QX_LOG_RESULT_INVALID_CONFIGURATION, "bad config", [] { throw InvalidConfigurationException("bad config"); }},
      {QX_LOG_RESULT_INVALID_ARGUMENT, "null", [] { throw InvalidArgumentException("null"); }},
      {QX_LOG_RESULT_ERROR, "std", [] { throw std::runtime_error("std"); }},
      {QX_LOG_RESULT_ERROR, "Invalid boolean literal", [] { throw std::invalid_argument("Invalid boolean literal"); }},
      {QX_LOG_RESULT_ERROR, "std::bad_alloc", [] { throw std::bad_alloc(); }},
      {QX_LOG_RESULT_ERROR, "Unknown error", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(codeOf(c.raise), c.code) << c.text;
    EXPECT_EQ(message(), c.text);
  }
}

TEST(ErrorBoundary, UnknownErrorIsThirteenBytes) {
  codeOf([] { throw "not a std::exception"; });
  // "Unknown error" is 7 + 1 + 5 = 13 characters; the size leaves out the terminator.
  EXPECT_EQ(lastErrorMessage().size(), 13u);
}

TEST(ErrorBoundary, ReturnsTheBodysCodeAndKeepsThePreviousMessage) {
  codeOf([] { throw InvalidNameException("first"); });
  // A code returned without a throw, even a failing one, passes through and leaves "first" stored.
  EXPECT_EQ(runInErrorBoundary([] { return QX_LOG_RESULT_UNKNOWN_LOG_LEVEL; }), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);
  EXPECT_EQ(runInErrorBoundary([] { return QX_LOG_RESULT_OK; }), QX_LOG_RESULT_OK);
  EXPECT_EQ(message(), "first");
}

TEST(ErrorBoundary, AShorterSecondMessageReplacesTheFirstWhole) {
  codeOf([] { throw std::runtime_error("a rather long first message"); });
  codeOf([] { throw std::runtime_error("short"); });
  EXPECT_EQ(message(), "short");
  // For "short" this reads index 5, just past the counted text, where C callers need the
  // terminator.
  EXPECT_EQ(lastErrorMessage().data()[lastErrorMessage().size()], '\0');
}

TEST(ErrorBoundary, ThreadsFailingAtOnceReadTheirOwnMessages) {
  std::string seen[4];
  std::thread threads[4];
  for (int i = 0; i < 4; ++i)
    threads[i] = std::thread([i, &seen] {
      for (int round = 0; round < 200; ++round) {
        codeOf([i] { throw std::runtime_error("thread " + std::to_string(i)); });
        // Leaving early keeps seen[i] empty, so a foreign message shows up as a mismatch after the
        // joins.
        if (message() != "thread " + std::to_string(i)) return;
      }
      seen[i] = message();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i], "thread " + std::to_string(i));
}

}  // namespace
