// Full buffers handed to the flusher while threads keep logging: every line
// once, in each thread's order, whole; a warning in the file when its call
// returns; warnings of several threads sharing writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <spdlog/details/log_msg.h>

#include "common/LogLevels.h"
#include "common/SpdlogLevel.h"
#include "files/LogFile.h"
#include "outputs/Record.h"
#include "outputs/file/LogFileSink.h"
#include "support/FileLines.h"
#include "support/TempDir.h"
#include "tree/NodeSinks.h"

using namespace QuorvixLog;
using Files::LogFile;

namespace {

constexpr int threadCount = 4;

// "T<thread> <number>" padded to a line of about 100 bytes.
std::string taggedLine(const std::string& tag, int thread, int number) {
  std::string line = tag + std::to_string(thread) + " " + std::to_string(number) + " ";
  line.resize(98, 'x');
  return line + "\r\n";
}

// Every line of the file parsed as "<tag><thread> <number>" (after the first
// occurrence of before, when given); for each thread the numbers in file
// order. Lines that do not parse are counted as torn.
struct ParsedFile {
  std::map<int, std::vector<int>> numbersByThread;
  int torn = 0;
};

ParsedFile parse(const std::string& path, const std::string& tag, const std::string& before = "") {
  ParsedFile parsed;
  for (std::string line : qxtest::readLines(path)) {
    if (!before.empty()) {
      const std::size_t at = line.find(before);
      line = at == std::string::npos ? std::string() : line.substr(at + before.size());
    }
    int thread = 0;
    int number = 0;
    if (line.size() != 98 || line.compare(0, tag.size(), tag) != 0 ||
        std::sscanf(line.c_str() + tag.size(), "%d %d", &thread, &number) != 2) {
      ++parsed.torn;
      continue;
    }
    parsed.numbersByThread[thread].push_back(number);
  }
  return parsed;
}

// Each thread's numbers 0..count-1, each once and in order.
void expectEveryLineOnceInOrder(const ParsedFile& parsed, int count) {
  EXPECT_EQ(parsed.torn, 0);
  ASSERT_EQ(parsed.numbersByThread.size(), static_cast<std::size_t>(threadCount));
  for (const auto& [thread, numbers] : parsed.numbersByThread) {
    SCOPED_TRACE("thread " + std::to_string(thread));
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      if (numbers[i] != i) FAIL() << "line " << i << " is number " << numbers[i];
  }
}

void runThreads(const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) threads.emplace_back(body, t);
  for (std::thread& thread : threads) thread.join();
}

struct Mix {
  const char* what;
  int warningEvery;  // 0: none
};

TEST(LogFileHandOff, LinesOfSeveralThreadsLandOnceAndInEachThreadsOrder) {
  // About 20 buffers of lines, so that many are handed over meanwhile.
  constexpr int perThread = 3500;
  const Mix mixes[] = {{"info only", 0}, {"a warning now and then", 97}};
  for (const Mix& mix : mixes) {
    SCOPED_TRACE(mix.what);
    qxtest::TempDir dir;
    const auto path = dir.path() / "handoff.log";
    {
      LogFile file("handoff.log", path, std::nullopt, nullptr);
      runThreads([&](int t) {
        for (int i = 0; i < perThread; ++i) {
          const bool urgent = mix.warningEvery != 0 && i % mix.warningEvery == 0;
          file.append(taggedLine("T", t, i), urgent);
          ASSERT_LE(file.buffersInUse(), LogFile::maxBuffers);
        }
      });
    }
    expectEveryLineOnceInOrder(parse(path.string(), "T"), perThread);
  }
}

// The file as it grows: each call opens it (a handle of its own, as another
// program would read it) and reads only what was appended since the last
// call. Every byte is read once, so the reader keeps up with writers however
// slow a build is.
class GrowingFile {
 public:
  explicit GrowingFile(std::filesystem::path path) : path_(std::move(path)) {}

  // True when text is in what was appended since the last text found; the
  // bytes up to its end are then done with.
  bool findNext(const std::string& text) {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(read_));
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
      window_.append(chunk, static_cast<std::size_t>(in.gcount()));
      read_ += static_cast<std::size_t>(in.gcount());
    }
    const std::size_t at = window_.find(text);
    if (at == std::string::npos) return false;
    window_.erase(0, at + text.size());
    return true;
  }

 private:
  const std::filesystem::path path_;
  std::size_t read_ = 0;
  std::string window_;
};

TEST(LogFileHandOff, AWarningIsInTheFileWhenItsCallReturnsWhileBuffersAreInFlight) {
  qxtest::TempDir dir;
  const auto path = dir.path() / "warn.log";
  LogFile file("warn.log", path, std::nullopt, nullptr);
  std::atomic<bool> done{false};
  std::vector<std::thread> infoThreads;
  for (int t = 0; t < 3; ++t)
    infoThreads.emplace_back([&, t] {
      for (int i = 0; !done.load(); ++i) file.append(taggedLine("I", t, i), false);
    });
  GrowingFile written(path);
  int missing = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string warning = taggedLine("W", 9, i);
    file.append(warning, true);
    if (!written.findNext(warning)) ++missing;
  }
  done = true;
  for (std::thread& thread : infoThreads) thread.join();
  EXPECT_EQ(missing, 0);
}

// Warnings from several threads through one node's fan-out to one file: the
// write-outs happen after the fan-out's lock, where one thread's write
// carries the others' lines. None is lost or written twice.
TEST(LogFileHandOff, WarningsOfSeveralThreadsSharingWritesLandOnceAndInOrder) {
  constexpr int perThread = 2000;
  qxtest::TempDir dir;
  const auto path = dir.path() / "group.log";
  {
    auto file = std::make_shared<LogFile>("group.log", path, std::nullopt, nullptr);
    NodeSinks sinks;
    sinks.add(std::make_shared<LogFileSink>(file, RecordFormat::Text, nullptr));
    NodeLogger errors("group");
    std::atomic<int> failures{0};
    runThreads([&](int t) {
      for (int i = 0; i < perThread; ++i) {
        std::string text = taggedLine("W", t, i);
        text.resize(text.size() - 2);  // the format ends the line
        Record record("group", spdlogLevel(i % 2 == 0 ? Level::Warning : Level::Error),
                            spdlog::string_view_t(text.data(), text.size()));
        if (sinks.deliver(record, errors)) ++failures;
      }
    });
    EXPECT_EQ(failures.load(), 0);
  }
  expectEveryLineOnceInOrder(parse(path.string(), "W", "[group] "), perThread);
}

}  // namespace
