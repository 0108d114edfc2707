// Callbacks and metadata under load: workers log through a subtree whose
// message callback counts every record, while other threads set metadata,
// replace message callbacks and attach and detach callback sinks nearby, and
// the subtree's rotating file rotates again and again (each rotation renders
// the header while the store changes). Meant for the TSan build as much as
// for its own checks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "callback/ClientCallback.h"
#include "common/LogLevels.h"
#include "metadata/MetadataStore.h"
#include "outputs/callback/CallbackSink.h"
#include "platform/Ids.h"
#include "support/FileLines.h"
#include "support/LogLine.h"
#include "support/TempDir.h"
#include "tree/LoggerNode.h"
#include "tree/TreeHooks.h"

namespace {

using namespace QuorvixLog;

constexpr int workers = 4;
constexpr int recordsPerWorker = 1500;
constexpr int metadataThreads = 2;
constexpr int setsPerMetadataThread = 300;

// Counts each worker record by its (worker, sequence) number, and the meta
// records apart. Delivery is serialised by the sink's lock, but the counts are
// atomic so that the test reads them without relying on that.
struct RecordCounter {
  std::vector<std::atomic<int>> seen = std::vector<std::atomic<int>>(workers * recordsPerWorker);
  std::atomic<int> metaRecords{0};
  std::atomic<int> foreign{0};
  std::atomic<int> freed{0};

  static void deliver(void* userData, const char*, int level, long long, unsigned long long, const char* message,
                      const char*) {
    auto& counter = *static_cast<RecordCounter*>(userData);
    if (level == Level::Meta) {
      ++counter.metaRecords;
      return;
    }
    int worker = -1;
    int sequence = -1;
    if (std::sscanf(message, "w%d:%d", &worker, &sequence) != 2 || worker < 0 || worker >= workers ||
        sequence < 0 || sequence >= recordsPerWorker) {
      ++counter.foreign;
      return;
    }
    ++counter.seen[static_cast<std::size_t>(worker * recordsPerWorker + sequence)];
  }
  static void release(void* userData) { ++static_cast<RecordCounter*>(userData)->freed; }
};

// Registrations made and released by the churning threads.
struct ChurnCounter {
  std::atomic<int> made{0};
  std::atomic<int> freed{0};
  static void deliver(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}
  static void release(void* userData) { ++static_cast<ChurnCounter*>(userData)->freed; }
};

class CallbackStress : public ::testing::Test {
 protected:
  void SetUp() override {
    TreeHooks hooks;
    hooks.outputFileHeader = [](RecordFormat format) { return metadataStore().headerText(format); };
    installTreeHooks(hooks);
  }
  qxtest::TempDir dir;
};

TEST_F(CallbackStress, CountingCallbackSeesEachRecordOnceWhileEverythingAroundChanges) {
  RecordCounter counter;
  ChurnCounter churn;
  const std::string logFile = dir.file("plant.log");
  {
    const auto plant = getOrCreateLogger("plant");
    plant->setMessageCallback(makeClientCallback(&RecordCounter::deliver, &counter, &RecordCounter::release), false);
    plant->setOutputFile(logFile, Rotation{32 * 1024, 2, false}, false);
    std::vector<LoggerNode::Ptr> lines;
    for (int w = 0; w < workers; ++w) lines.push_back(getOrCreateLogger("plant/line" + std::to_string(w)));
    const auto side = getOrCreateLogger("plant/side");

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        for (int i = 0; i < recordsPerWorker; ++i) lines[w]->logMessage(Level::Info, "w" + std::to_string(w) + ":" + std::to_string(i));
      });
    }
    for (int m = 0; m < metadataThreads; ++m) {
      threads.emplace_back([&, m] {
        auto& store = metadataStore();
        const std::uint64_t self = Platform::currentThreadId();
        for (int i = 0; i < setsPerMetadataThread; ++i) {
          const auto& logger = lines[static_cast<std::size_t>(i % workers)];
          store.addRecord(DisplayNameRecord{LoggerReference(logger), "line " + std::to_string(i)});
          store.addRecord(UserMetadataRecord{LoggerReference(logger), "key" + std::to_string(i % 5), std::to_string(m)});
          store.addRecord(ThreadNameRecord{self, "setter " + std::to_string(i)});
          if (i % 7 == 0) store.removeThreadName(self);
        }
      });
    }
    // Message callbacks replaced on a sibling of the workers' loggers, and a
    // callback sink attached to and detached from one of them.
    threads.emplace_back([&] {
      while (!stop.load()) {
        ++churn.made;
        side->setMessageCallback(makeClientCallback(&ChurnCounter::deliver, &churn, &ChurnCounter::release), true);
        side->clearMessageCallback(false);
      }
    });
    threads.emplace_back([&] {
      while (!stop.load()) {
        ++churn.made;
        const SinkPtr sink = makeClientCallbackSink(&ChurnCounter::deliver, &churn, &ChurnCounter::release);
        lines[0]->addSink(sink);
        lines[0]->removeSink(sink);
      }
    });

    for (int t = 0; t < workers + metadataThreads; ++t) threads[static_cast<std::size_t>(t)].join();
    stop = true;
    for (std::size_t t = workers + metadataThreads; t < threads.size(); ++t) threads[t].join();
  }  // every logger of the subtree goes, and with the last one the counting callback

  for (int n = 0; n < workers * recordsPerWorker; ++n) {
    ASSERT_EQ(counter.seen[static_cast<std::size_t>(n)].load(), 1)
        << "worker " << n / recordsPerWorker << ", record " << n % recordsPerWorker;
  }
  EXPECT_EQ(counter.foreign.load(), 0);
  // Display names and user metadata are logged by the workers' loggers and
  // reach the counter; thread names are the root's and do not.
  EXPECT_EQ(counter.metaRecords.load(), metadataThreads * setsPerMetadataThread * 2);
  EXPECT_EQ(counter.freed.load(), 1);
  EXPECT_EQ(churn.freed.load(), churn.made.load());

  // The file that was open last: a header block, then whole lines only.
  const auto lines = qxtest::readLines(logFile);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("[Meta    ]", 0), 0u) << lines.front();
  for (const std::string& line : lines) ASSERT_TRUE(qxtest::parseLogLine(line)) << line;
  EXPECT_FALSE(qxtest::readLines(dir.file("plant.1.log")).empty()) << "the file never rotated";
}

}  // namespace
