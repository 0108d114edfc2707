// What a caller of QX_LOG_Logger_Log sees when one output of the logger
// fails: the failure's code and text, while the outputs after it, a message
// callback among them, still receive the record.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <spdlog/sinks/sink.h>

#include "ClientSupport.h"
#include "interface/Handles.h"
#include "tree/LoggerNode.h"

namespace {

class RefusingSink final : public spdlog::sinks::sink {
 public:
  void log(const spdlog::details::log_msg&) override { throw std::runtime_error("output refused the record"); }
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
};

void collect(void* userData, const char*, int, long long, unsigned long long, const char* message, const char*) {
  static_cast<std::vector<std::string>*>(userData)->push_back(message);
}

TEST(OutputFailure, CallerGetsTheCodeAndTheOtherOutputsTheRecord) {
  ASSERT_EQ(qxtest::init(), QX_LOG_RESULT_OK);
  QX_LOG_Logger* logger = qxtest::getOrCreate("failing");
  std::vector<std::string> received;
  logger->logger->addSink(std::make_shared<RefusingSink>());
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(logger, &collect, &received, nullptr, false), QX_LOG_RESULT_OK);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qxtest::logText(logger, QX_LOG_LEVEL_INFO, "one"), QX_LOG_RESULT_ERROR);
  EXPECT_EQ(qxtest::lastError(), "output refused the record");
  EXPECT_EQ(qxtest::logText(logger, QX_LOG_LEVEL_META, "two"), QX_LOG_RESULT_ERROR);
  ::testing::internal::GetCapturedStderr();
  // A record below the threshold reaches no output, so nothing fails.
  EXPECT_EQ(qxtest::logText(logger, QX_LOG_LEVEL_DEBUG, "three"), QX_LOG_RESULT_OK);
  EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));

  EXPECT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
}

}  // namespace
