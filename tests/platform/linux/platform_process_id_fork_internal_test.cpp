// The cached process id follows a fork into the child.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>

#include "outputs/format/LineFormatter.h"

namespace {

// Each call makes a new formatter, so an id that outlives a call is not held by the formatter
// object.
std::string formatLine() {
  const auto formatter = QuorvixLog::makeLineFormatter();
  const spdlog::details::log_msg msg("/n", static_cast<spdlog::level::level_enum>(3), "text");
  spdlog::memory_buf_t line;
  formatter->format(msg, line);
  return std::string(line.data(), line.size());
}

// The field starts after the second "] [" and ends before the colon: in "[a] [b] [42:7]" it starts
// at 9 and gives "42".
std::string pidField(const std::string& line) {
  const auto start = line.find("] [", line.find("] [") + 3) + 3;
  return line.substr(start, line.find(':', start) - start);
}

TEST(ProcessIdFork, ChildPrintsItsOwnId) {
  ASSERT_EQ(pidField(formatLine()), std::to_string(::getpid()));  // cached in the parent
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child reports through the pipe and leaves by _exit, so it neither returns into the test
  // runner nor flushes stdio buffers copied from the parent.
  if (child == 0) {
    const std::string field = pidField(formatLine());
    const bool written = ::write(pipeEnds[1], field.data(), field.size()) == static_cast<ssize_t>(field.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  char buffer[32] = {};
  // The parent's write end is closed by now, so a child that dies without writing gives end of
  // file here, not an endless wait.
  const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), std::to_string(child));
  EXPECT_EQ(pidField(formatLine()), std::to_string(::getpid()));
}

}  // namespace
