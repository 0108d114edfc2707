// The guarded exports refuse on a thread that runs a tree change callback,
// before taking the library lock (which that thread already holds).
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "QuorvixLog.h"
#include "interface/LastError.h"
#include "interface/LibraryState.h"
#include "subscriptions/TreeChangeGuard.h"

namespace {

constexpr const char* guardMessage = "Attempted to call a QuorvixLog function from inside a tree change callback";

TEST(Frames, GuardedExportsRefuseInsideATreeChangeCallback) {
  QX_LOG_Logger* logger = nullptr;
  ASSERT_EQ(QX_LOG_Logger_GetOrCreate("held", 4, &logger), QX_LOG_RESULT_OK);
  QX_LOG_Logger* out = nullptr;
  const struct {
    const char* what;
    std::function<int()> call;
  } guarded[] = {
      {"Init", [] { return QX_LOG_InitWithVersionCheck(2, 8, 1, nullptr, 0); }},
      {"Deinit", [] { return QX_LOG_Deinit(); }},
      {"Configure", [] { return QX_LOG_Configure("log-level /g debug", 18); }},
      {"ConfigureFromFile", [] { return QX_LOG_ConfigureFromFile("missing.cfg", 11, true); }},
      {"Create", [&] { return QX_LOG_Logger_Create("g", 1, &out); }},
      {"CreateWithOptions", [&] { return QX_LOG_Logger_CreateWithOptions("g", 1, nullptr, 0, &out); }},
      {"Get", [&] { return QX_LOG_Logger_Get("held", 4, &out); }},
      {"GetOrCreate", [&] { return QX_LOG_Logger_GetOrCreate("g", 1, &out); }},
      {"GetOrCreateWithOptions", [&] { return QX_LOG_Logger_GetOrCreateWithOptions("g", 1, nullptr, 0, &out); }},
      {"CreateSubLogger", [&] { return QX_LOG_Logger_CreateSubLogger(logger, "g", 1, &out); }},
      {"CreateSubLoggerWithOptions",
       [&] { return QX_LOG_Logger_CreateSubLoggerWithOptions(logger, "g", 1, nullptr, 0, &out); }},
      {"GetSubLogger", [&] { return QX_LOG_Logger_GetSubLogger(logger, "g", 1, &out); }},
      {"GetOrCreateSubLogger", [&] { return QX_LOG_Logger_GetOrCreateSubLogger(logger, "g", 1, &out); }},
      {"Free", [&] { return QX_LOG_Logger_Free(logger); }},
  };
  // The callback's thread holds the lock; a guarded export that took it again
  // would deadlock, so hold it here as the notifying thread does.
  std::lock_guard<std::mutex> lock(QuorvixLog::libraryMutex());
  QuorvixLog::TreeChangeCallbackScope insideCallback;
  for (const auto& c : guarded) {
    SCOPED_TRACE(c.what);
    QuorvixLog::setLastErrorMessage("earlier");
    EXPECT_EQ(c.call(), QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
    EXPECT_EQ(QuorvixLog::lastErrorMessage(), guardMessage);
  }
  EXPECT_EQ(out, nullptr);

  // Texts that do not parse report that error first: parsing precedes the guard.
  EXPECT_EQ(QX_LOG_Configure("log-level /g loud", 17), QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_EQ(QX_LOG_Logger_CreateWithOptions("g", 1, "log-console x y z", 17, &out),
            QX_LOG_RESULT_INVALID_CONFIGURATION);
  // Initialisation and the sub-logger creator parse under the lock, after the
  // guard: they refuse before looking at the text.
  EXPECT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, "log-level /g loud", 17),
            QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
  EXPECT_EQ(QX_LOG_Logger_CreateSubLoggerWithOptions(logger, "g", 1, "log-level loud", 14, &out),
            QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);

  // Per-logger exports take no library lock and work normally.
  EXPECT_EQ(QX_LOG_Logger_SetLogLevel(logger, QX_LOG_LEVEL_ERROR, false), QX_LOG_RESULT_OK);
  QX_LOG_LogLevel level = 0;
  EXPECT_EQ(QX_LOG_Logger_GetLogLevel(logger, &level), QX_LOG_RESULT_OK);
  EXPECT_EQ(level, QX_LOG_LEVEL_ERROR);
  EXPECT_EQ(QX_LOG_Logger_Log(logger, QX_LOG_LEVEL_ERROR, "inside", 6), QX_LOG_RESULT_OK);
}

}  // namespace
