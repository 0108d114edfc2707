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

// Files are written through a buffer that only meta records flush: a test
// logs one before it reads a file back.
inline void flushOutputs(QX_LOG_Logger* logger) {
  ASSERT_EQ(logText(logger, QX_LOG_LEVEL_META, "flush"), QX_LOG_RESULT_OK);
}

// Sends the root logger's own records (the deprecation warning, the shut-down
// report) to a file and reads them back. Holds a root handle until release().
class RootLog {
 public:
  explicit RootLog(std::string file) : file_(std::move(file)) {
    root_ = get("");
    EXPECT_EQ(setOutputFile(root_, file_), QX_LOG_RESULT_OK) << lastError();
  }
  void release() {
    EXPECT_EQ(QX_LOG_Logger_Free(root_), QX_LOG_RESULT_OK);
    root_ = nullptr;
  }
  // Lines whose message ends with text; takes a root handle for the flush
  // when none is held (a guarded call: initialise first then).
  std::vector<std::string> linesEndingWith(std::string_view text) {
    QX_LOG_Logger* root = root_ ? root_ : get("");
    flushOutputs(root);
    if (!root_) {
      EXPECT_EQ(QX_LOG_Logger_Free(root), QX_LOG_RESULT_OK);
    }
    return qxtest::linesEndingWith(file_, text);
  }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  QX_LOG_Logger* root_ = nullptr;
};

constexpr std::string_view deprecationText =
    "Calling this function without a prior call to QX_LOG_Init() is deprecated and may lead to undefined "
    "behavior in a future version of QuorvixLog.";

}  // namespace qxtest
