// Small helpers for client tests of the C interface.
#pragma once

#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/FileLines.h"

namespace qxtest {

inline std::string lastError() {
  const char* text = nullptr;
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(&text, &length);
  return std::string(text, length);
}

inline int init(std::string_view options = "log-auto-config-file false") {
  return QX_LOG_Init(options.data(), options.size());
}

inline int configure(std::string_view options) { return QX_LOG_Configure(options.data(), options.size()); }

// The handle of a logger, made when missing; null on failure.
inline QX_LOG_Logger* getOrCreate(std::string_view name) {
  QX_LOG_Logger* logger = nullptr;
  EXPECT_EQ(QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger), QX_LOG_RESULT_OK) << lastError();
  return logger;
}

inline QX_LOG_Logger* get(std::string_view name) {
  QX_LOG_Logger* logger = nullptr;
  EXPECT_EQ(QX_LOG_Logger_Get(name.data(), name.size(), &logger), QX_LOG_RESULT_OK) << lastError();
  return logger;
}

inline QX_LOG_LogLevel levelOf(QX_LOG_Logger* logger) {
  QX_LOG_LogLevel level = -1;
  EXPECT_EQ(QX_LOG_Logger_GetLogLevel(logger, &level), QX_LOG_RESULT_OK);
  return level;
}

inline std::string fullName(QX_LOG_Logger* logger) {
  const char* name = nullptr;
  size_t length = 0;
  EXPECT_EQ(QX_LOG_Logger_GetFullyQualifiedName(logger, &name, &length), QX_LOG_RESULT_OK);
  return std::string(name, length);
}

inline int logText(QX_LOG_Logger* logger, QX_LOG_LogLevel level, std::string_view message) {
  return QX_LOG_Logger_Log(logger, level, message.data(), message.size());
}

inline int setOutputFile(QX_LOG_Logger* logger, const std::string& file) {
  return QX_LOG_Logger_SetOutputFilename(logger, file.data(), file.size(), false);
}

// The lines of a log file whose message field (after "] ") ends with the text
// (the line format is "[level] [time] [pid:tid] [name] message").
inline std::vector<std::string> linesEndingWith(const std::string& file, std::string_view text) {
  std::vector<std::string> found;
  for (const std::string& line : readLines(file)) {
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) {
      found.push_back(line);
    }
  }
  return found;
}

}  // namespace qxtest

namespace qxtest {

// Sends the root logger's own records to file (the deprecation warning and the
// shut-down report go there). Holds no handle afterwards.
inline void sendRootRecordsTo(const std::string& file) {
  QX_LOG_Logger* root = get("");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(setOutputFile(root, file), QX_LOG_RESULT_OK) << lastError();
  ASSERT_EQ(QX_LOG_Logger_Free(root), QX_LOG_RESULT_OK);
}

constexpr std::string_view deprecationText =
    "Calling this function without a prior call to QX_LOG_Init() is deprecated and may lead to undefined "
    "behavior in a future version of QuorvixLog.";

}  // namespace qxtest
