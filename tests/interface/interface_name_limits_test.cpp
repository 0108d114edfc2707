// A name of 100,000 components through every export that takes a name, and
// through configuration: refused with code 3 and a message that names the
// limit, at once (no node made, no stack or memory spent per component).
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interface/ClientSupport.h"

using namespace qxtest;

namespace {

// Feeds a name far beyond the component limit to the calls that create, find or configure loggers,
// and expects the same refusal from each. The function here builds it by repeating /a, so a count
// of 2 gives /a/a and 100000 gives 200,000 bytes. A table of named lambdas shares that text, the
// parent logger and one output pointer, and a single loop runs them.
std::string manyComponents(std::size_t count) {
  std::string name;
  name.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) name += "/a";
  return name;
}

TEST(NameLimits, AVeryDeepNameIsRefusedEverywhere) {
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  const std::string deep = manyComponents(100000);
  const std::string options = "log-level " + deep + " debug";
  QX_LOG_Logger* parent = getOrCreate("p");
  QX_LOG_Logger* out = nullptr;
  struct Call {
    const char* what;
    std::function<int()> call;
  };
  const Call calls[] = {
      {"Create", [&] { return QX_LOG_Logger_Create(deep.data(), deep.size(), &out); }},
      {"GetOrCreate", [&] { return QX_LOG_Logger_GetOrCreate(deep.data(), deep.size(), &out); }},
      {"Get", [&] { return QX_LOG_Logger_Get(deep.data(), deep.size(), &out); }},
      {"CreateWithOptions", [&] { return QX_LOG_Logger_CreateWithOptions(deep.data(), deep.size(), "", 0, &out); }},
      {"GetOrCreateWithOptions",
       [&] { return QX_LOG_Logger_GetOrCreateWithOptions(deep.data(), deep.size(), "", 0, &out); }},
      {"CreateSubLogger", [&] { return QX_LOG_Logger_CreateSubLogger(parent, deep.data(), deep.size(), &out); }},
      {"Configure", [&] { return configure(options); }},
      {"CreateSubLoggerWithOptions", [&] {
         // Here the sub-logger name q is fine; the refusal has to come from the name inside the
         // option text.
         return QX_LOG_Logger_CreateSubLoggerWithOptions(parent, "q", 1, options.data(), options.size(), &out);
       }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    // Cleared before each call, so that a handle left by one entry cannot be mistaken for the next
    // one's.
    out = nullptr;
    EXPECT_EQ(c.call(), QX_LOG_RESULT_INVALID_NAME);
    EXPECT_NE(lastError().find("limit of"), std::string::npos) << lastError();
    EXPECT_EQ(out, nullptr);
  }
  // Asks for the first component alone, the node that a partly processed name would have left.
  EXPECT_EQ(get("a"), nullptr) << "a refused name made nodes";
  // Configuration goes on working.
  EXPECT_EQ(configure("log-level /p debug"), QX_LOG_RESULT_OK) << lastError();
  EXPECT_EQ(levelOf(parent), QX_LOG_LEVEL_DEBUG);
  EXPECT_EQ(QX_LOG_Logger_Free(parent), QX_LOG_RESULT_OK);
}

}  // namespace
