// The console sinks report a failed write with spdlog's text for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>

#include <spdlog/common.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/sink.h>

#include "platform/Console.h"
#include "support/TempDir.h"

namespace {

// Standard output on a file opened for reading only: WriteFile is refused.
TEST(ConsoleSink, FailedWriteIsReportedWithSpdlogsText) {
  qxtest::TempDir dir;
  const std::string path = dir.file("read-only.txt");
  std::ofstream(path) << "x";
  const auto sink = QuorvixLog::Platform::makeStandardOutputSink(QuorvixLog::ConsoleColor::Off);
  std::fflush(stdout);
  const int saved = ::_dup(1);
  const int readOnly = ::_open(path.c_str(), _O_RDONLY);
  ASSERT_GE(readOnly, 0);
  ASSERT_EQ(::_dup2(readOnly, 1), 0);
  std::string error;
  try {
    sink->log(spdlog::details::log_msg("/n", spdlog::level::info, "text"));
  } catch (const spdlog::spdlog_ex& e) {
    error = e.what();
  }
  ::_dup2(saved, 1);
  ::_close(saved);
  ::_close(readOnly);
  EXPECT_THAT(error, ::testing::StartsWith("stdout_sink_base: WriteFile() failed. GetLastError(): "));
}

}  // namespace
