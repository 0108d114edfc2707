// A file whose writes block (a terminal nobody reads, as a stalled network
// path would): callers fill the buffers (and lanes) the flusher cannot
// write, then write themselves and wait. Memory stays bounded and nothing is
// lost.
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

#include "common/LogLevels.h"
#include "files/FileLane.h"
#include "files/LogFile.h"
#include "tree/LoggerNode.h"

using QuorvixLog::Files::LogFile;

namespace {

// A raw pseudo-terminal that nobody reads until drain: its path is the file.
struct StalledTerminal {
  int reader = -1;
  std::string path;

  StalledTerminal() {
    reader = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) return;
    path = ::ptsname(reader);
    // Raw: the bytes arrive as written.
    const int terminal = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    if (terminal < 0 || ::tcgetattr(terminal, &mode) != 0) return;
    ::cfmakeraw(&mode);
    ::tcsetattr(terminal, TCSANOW, &mode);
    ::close(terminal);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) | O_NONBLOCK);
  }
  ~StalledTerminal() {
    if (reader >= 0) ::close(reader);
  }
  int queued() const {
    int bytes = 0;
    ::ioctl(reader, FIONREAD, &bytes);
    return bytes;
  }
  // Reads until done is set and a read begun after that found nothing more.
  std::thread drainInto(std::string& received, const std::atomic<bool>& done) const {
    return std::thread([this, &received, &done] {
      char chunk[65536];
      bool lastPass = false;
      for (;;) {
        const ssize_t got = ::read(reader, chunk, sizeof chunk);
        if (got > 0) {
          received.append(chunk, static_cast<std::size_t>(got));
        } else if (done.load()) {
          if (lastPass) break;
          lastPass = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
  }
};

// Until what the callers accepted stops growing: they wait.
void waitUntilStalled(const std::atomic<long>& accepted) {
  long before = -1;
  while (accepted.load() != before) {
    before = accepted.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

// A thread's numbered message, 98 bytes.
std::string tag(int thread, int number) {
  std::string text = "T" + std::to_string(thread) + " " + std::to_string(number) + " ";
  text.resize(98, 'x');
  return text;
}

std::string taggedLine(int thread, int number) { return tag(thread, number) + "\r\n"; }

// Every line of what arrived ends with its tag (after the record's "] ", if
// any): per thread, how many came in their order; any other line is wrong.
struct Tags {
  std::map<int, int> next;
  int wrong = 0;
  bool tornLastLine = false;
};

Tags tagsIn(const std::string& received) {
  Tags tags;
  std::size_t start = 0;
  while (start < received.size()) {
    const std::size_t end = received.find("\r\n", start);
    if (end == std::string::npos) {
      tags.tornLastLine = true;
      break;
    }
    const std::string line = received.substr(start, end - start);
    const std::size_t prefix = line.rfind("] ");
    const std::string text = prefix == std::string::npos ? line : line.substr(prefix + 2);
    int thread = -1;
    int number = -1;
    if (text.size() != 98 || std::sscanf(text.c_str(), "T%d %d", &thread, &number) != 2 ||
        number != tags.next[thread]++)
      ++tags.wrong;
    start = end + 2;
  }
  return tags;
}

void expectEveryTagOnceInOrder(const std::string& received, int threadCount, int perThread) {
  const Tags tags = tagsIn(received);
  ASSERT_FALSE(tags.tornLastLine) << "torn last line";
  EXPECT_EQ(tags.wrong, 0);
  ASSERT_EQ(tags.next.size(), static_cast<std::size_t>(threadCount));
  for (const auto& [thread, count] : tags.next) EXPECT_EQ(count, perThread) << "thread " << thread;
}

TEST(LogFileHandOff, EveryBufferFullLosesNothingAndHoldsNoMoreThanItsBuffers) {
  constexpr int threadCount = 4;
  constexpr int perThread = 8000;  // about 3 MB in all, far past what the buffers and the pipe hold
  StalledTerminal terminal;
  ASSERT_FALSE(terminal.path.empty());
  std::atomic<long> accepted{0};
  std::atomic<std::size_t> mostBuffers{0};
  std::string received;
  std::atomic<bool> writersDone{false};
  std::vector<std::thread> threads;
  {
    LogFile file("stalled.log", terminal.path, std::nullopt, nullptr);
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
    waitUntilStalled(accepted);
    // What the terminal holds, and a margin for its driver's buffers.
    EXPECT_LE(accepted.load(), static_cast<long>((LogFile::maxBuffers + 2) * LogFile::bufferCapacity) +
                                   terminal.queued() + threadCount * 100);
    EXPECT_LE(mostBuffers.load(), LogFile::maxBuffers);

    // The reader comes back: every line arrives once, in each thread's order.
    std::thread drain = terminal.drainInto(received, writersDone);
    for (std::thread& thread : threads) thread.join();
    file.flush();
    writersDone = true;
    threads.clear();
    threads.push_back(std::move(drain));
  }
  threads.front().join();

  expectEveryTagOnceInOrder(received, threadCount, perThread);
}

// The same through a logger whose only output is the file: the threads'
// lanes fill as well, and their callers wait for the merge that makes room.
TEST(LogFileHandOff, EveryLaneAndBufferFullLosesNothingAndHoldsNoMoreThanThem) {
  constexpr int threadCount = 4;
  constexpr int perThread = 8000;
  StalledTerminal terminal;
  ASSERT_FALSE(terminal.path.empty());
  const auto node = QuorvixLog::getOrCreateLogger("stalled/lanes");
  node->setOutputFile(terminal.path, std::nullopt, false);
  std::atomic<long> accepted{0};
  std::atomic<bool> writersDone{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        const std::string message = tag(t, i);
        node->logMessage(QuorvixLog::Level::Info, message);
        accepted += static_cast<long>(message.size());
      }
    });
  waitUntilStalled(accepted);
  // Each line is longer than its message: the bound holds a fortiori.
  const long held = static_cast<long>((LogFile::maxBuffers + 2) * LogFile::bufferCapacity +
                                      threadCount * 2 * QuorvixLog::Files::FileLane::capacity);
  EXPECT_LE(accepted.load(), held + terminal.queued() + threadCount * 200);

  std::string received;
  std::thread drain = terminal.drainInto(received, writersDone);
  for (std::thread& thread : threads) thread.join();
  node->clearOutputFile(false);  // writes out and closes
  writersDone = true;
  drain.join();

  expectEveryTagOnceInOrder(received, threadCount, perThread);
}

}  // namespace
