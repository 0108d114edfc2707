// Short forms of the C calls that tests make over and over. Each asserts
// success through GoogleTest's ADD_FAILURE, so a failing call shows where.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "QuorvixLog.h"

namespace qxtest {

inline QX_LOG_Logger* getLogger(const std::string& name) {
  QX_LOG_Logger* logger = nullptr;
  const int code = QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger);
  if (code != QX_LOG_RESULT_OK || logger == nullptr) ADD_FAILURE() << "GetOrCreate(" << name << ") gave " << code;
  return logger;
}

inline void logText(QX_LOG_Logger* logger, QX_LOG_LogLevel level, const std::string& text) {
  EXPECT_EQ(QX_LOG_Logger_Log(logger, level, text.data(), text.size()), QX_LOG_RESULT_OK) << text;
}

inline void setOutputFile(QX_LOG_Logger* logger, const std::string& path) {
  EXPECT_EQ(QX_LOG_Logger_SetOutputFilename(logger, path.data(), path.size(), false), QX_LOG_RESULT_OK) << path;
}

inline std::string lastErrorMessage() {
  const char* text = nullptr;
  size_t length = 0;
  QX_LOG_GetLastErrorMessage(&text, &length);
  return std::string(text, length);
}

}  // namespace qxtest
