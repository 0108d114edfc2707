// A file whose writes block (a terminal nobody reads, as a stalled network
// path would): callers fill the buffers the flusher cannot write, then write
// themselves and wait. Memory stays bounded and nothing is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "files/LogFile.h"

using QuorvixLog::Files::LogFile;

namespace {

std::string taggedLine(int thread, int number) {
  std::string line = "T" + std::to_string(thread) + " " + std::to_string(number) + " ";
  line.resize(98, 'x');
  return line + "\r\n";
}

TEST(LogFileHandOff, EveryBufferFullLosesNothingAndHoldsNoMoreThanItsBuffers) {
  constexpr int threadCount = 4;
  constexpr int perThread = 8000;  // about 3 MB in all, far past what the buffers and the pipe hold
  const int reader = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::grantpt(reader), 0);
  ASSERT_EQ(::unlockpt(reader), 0);
  const std::string path = ::ptsname(reader);
  {
    // Raw: the bytes arrive as written.
    const int terminal = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(terminal, &mode), 0);
    ::cfmakeraw(&mode);
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &mode), 0);
    ::close(terminal);
  }
  ASSERT_EQ(::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) | O_NONBLOCK), 0);

  std::atomic<long> accepted{0};
  std::atomic<std::size_t> mostBuffers{0};
  std::string received;
  std::atomic<bool> writersDone{false};
  std::vector<std::thread> threads;
  {
    LogFile file("stalled.log", path, std::nullopt, nullptr);
    for (int t = 0; t < threadCount; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < perThread; ++i) {
          const std::string line = taggedLine(t, i);
          file.append(line, false);
          accepted += static_cast<long>(line.size());
          std::size_t held = file.buffersInUse();
          std::size_t most = mostBuffers.load();
          while (held > most && !mostBuffers.compare_exchange_weak(most, held)) {
          }
        }
      });
    // Nobody reads: the callers come to wait once every buffer is full.
    long before = -1;
    while (accepted.load() != before) {
      before = accepted.load();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // What the terminal holds, and a margin for its driver's buffers.
    int queued = 0;
    ASSERT_EQ(::ioctl(reader, FIONREAD, &queued), 0);
    EXPECT_LE(accepted.load(),
              static_cast<long>((LogFile::maxBuffers + 2) * LogFile::bufferCapacity) + queued + threadCount * 100);
    EXPECT_LE(mostBuffers.load(), LogFile::maxBuffers);

    // The reader comes back: every line arrives once, in each thread's order.
    std::thread drain([&] {
      char chunk[65536];
      bool lastPass = false;
      for (;;) {
        const ssize_t got = ::read(reader, chunk, sizeof chunk);
        if (got > 0) {
          received.append(chunk, static_cast<std::size_t>(got));
        } else if (writersDone.load()) {
          // A read begun after the last write finds all of it.
          if (lastPass) break;
          lastPass = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
    for (std::thread& thread : threads) thread.join();
    file.flush();
    writersDone = true;
    threads.clear();
    threads.push_back(std::move(drain));
  }
  threads.front().join();
  ::close(reader);

  std::map<int, int> next;
  int wrong = 0;
  std::size_t start = 0;
  while (start < received.size()) {
    const std::size_t end = received.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "torn last line";
    int thread = -1;
    int number = -1;
    if (end - start != 98 || std::sscanf(received.c_str() + start, "T%d %d", &thread, &number) != 2 ||
        number != next[thread]++)
      ++wrong;
    start = end + 2;
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(next.size(), static_cast<std::size_t>(threadCount));
  for (const auto& [thread, count] : next) EXPECT_EQ(count, perThread) << "thread " << thread;
}

}  // namespace
