// The callback and metadata exports from several client threads at once:
// callback sinks made, attached to the workers' loggers, detached and freed,
// message callbacks replaced and metadata set, while workers log through a
// rotating file. The workers' records reach one counting callback exactly once,
// and every registration is released exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "QuorvixLog.h"
#include "support/ClientLoggers.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using qxtest::getLogger;

namespace {

constexpr int workers = 3;
// Sequences run from 0 to 2999, so the workers log 9000 records between them.
constexpr int recordsPerWorker = 3000;

// Used in two roles: one instance tallies the workers' records, the other compares the
// registrations of the churning threads with their releases.
struct Counter {
  // Atomics can't be moved, so the vector gets its full size here and never grows.
  std::vector<std::atomic<int>> seen = std::vector<std::atomic<int>>(workers * recordsPerWorker);
  std::atomic<int> unexpected{0};
  std::atomic<int> registrations{0};
  std::atomic<int> releases{0};

  // Maps a message to its slot: "w1:5" gives 1 * 3000 + 5 = 3005. A lost record leaves its slot at
  // 0 and a repeated one raises it to 2.
  static void count(void* userData, const char*, int level, long long, unsigned long long, const char* message,
                    const char*) {
    auto& counter = *static_cast<Counter*>(userData);
    // Meta records are left out before parsing; their text is not of the w:n form and would count
    // as unexpected.
    if (level == QX_LOG_LEVEL_META) return;
    int worker = -1;
    int sequence = -1;
    // Both numbers must be read and lie in range before they are used as an index, otherwise the
    // access below could leave the vector.
    if (std::sscanf(message, "w%d:%d", &worker, &sequence) != 2 || worker < 0 || worker >= workers ||
        sequence < 0 || sequence >= recordsPerWorker) {
      ++counter.unexpected;
      return;
    }
    ++counter.seen[static_cast<std::size_t>(worker * recordsPerWorker + sequence)];
  }
  static void ignore(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}
  static void release(void* userData) { ++static_cast<Counter*>(userData)->releases; }
};

TEST(CallbackExportsStress, EachRecordOnceAndEachRegistrationReleasedOnce) {
  ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK);
  qxtest::TempDir dir;
  // Both counters live outside the inner block because callbacks and releases write to them
  // through raw pointers until the loggers are freed and the library is shut down.
  Counter counter;
  Counter churn;
  {
    QX_LOG_Logger* cell = getLogger("cell");
    // Set on the parent alone; the workers log through its children cell/arm0 to cell/arm2, and
    // their records are expected here.
    ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(cell, &Counter::count, &counter, &Counter::release, false),
              QX_LOG_RESULT_OK);
    const std::string path = dir.file("cell.log");
    ASSERT_EQ(QX_LOG_Logger_SetRotatingOutputFilename(cell, path.data(), path.size(), 16 * 1024, 2, false, false),
              QX_LOG_RESULT_OK);
    std::vector<QX_LOG_Logger*> arms;
    for (int w = 0; w < workers; ++w) arms.push_back(getLogger("cell/arm" + std::to_string(w)));
    QX_LOG_Logger* tool = getLogger("cell/tool");

    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int w = 0; w < workers; ++w) {
      // w is captured by value since the loop variable changes while the thread runs; everything
      // else is shared by reference.
      loggers.emplace_back([&, w] {
        for (int i = 0; i < recordsPerWorker; ++i) {
          qxtest::logText(arms[static_cast<std::size_t>(w)], QX_LOG_LEVEL_INFO,
                          "w" + std::to_string(w) + ":" + std::to_string(i));
        }
      });
    }
    std::vector<std::thread> churners;
    churners.emplace_back([&] {  // callback sinks through their handles
      for (int i = 0; !stop.load(); ++i) {
        QX_LOG_Sink* sink = nullptr;
        // A failed ASSERT in a thread's lambda returns from that lambda only, so the thread ends
        // early and the joins below still complete.
        ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&Counter::ignore, &churn, &Counter::release, &sink),
                  QX_LOG_RESULT_OK);
        ++churn.registrations;
        QX_LOG_Logger* arm = arms[static_cast<std::size_t>(i % workers)];
        ASSERT_EQ(QX_LOG_Logger_AddSink(arm, sink), QX_LOG_RESULT_OK);
        ASSERT_EQ(QX_LOG_Logger_RemoveSink(arm, sink), QX_LOG_RESULT_OK);
        ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
      }
    });
    // Nothing is cleared here: each call replaces the callback before it, and the last one stays
    // set until the logger goes.
    churners.emplace_back([&] {  // message callbacks on a sibling of the workers' loggers
      while (!stop.load()) {
        ++churn.registrations;
        ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(tool, &Counter::ignore, &churn, &Counter::release, true),
                  QX_LOG_RESULT_OK);
      }
    });
    churners.emplace_back([&] {  // metadata, also on the workers' loggers
      for (int i = 0; !stop.load(); ++i) {
        const std::string text = std::to_string(i);
        QX_LOG_Logger* arm = arms[static_cast<std::size_t>(i % workers)];
        ASSERT_EQ(QX_LOG_Logger_SetDisplayName(arm, text.data(), text.size()), QX_LOG_RESULT_OK);
        ASSERT_EQ(QX_LOG_Logger_SetUserMetadata(arm, "k", 1, text.data(), text.size()), QX_LOG_RESULT_OK);
        ASSERT_EQ(QX_LOG_SetCurrentThreadName(text.data(), text.size()), QX_LOG_RESULT_OK);
        // Clears in rounds 0, 3, 6 and so on, so names are both overwritten and set afresh.
        if (i % 3 == 0) {
          ASSERT_EQ(QX_LOG_ClearCurrentThreadName(), QX_LOG_RESULT_OK);
        }
      }
    });

    // The workers are joined first, so the churn lasts as long as the logging. Joining the
    // churners before stop is set would never return.
    for (auto& thread : loggers) thread.join();
    stop = true;
    for (auto& thread : churners) thread.join();
    // Handles are freed only after every thread that uses them has been joined.
    for (QX_LOG_Logger* arm : arms) QX_LOG_Logger_Free(arm);
    QX_LOG_Logger_Free(tool);
    QX_LOG_Logger_Free(cell);
  }
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);

  // The slot number is turned back into its origin for the failure text: 3005 is worker 1, record
  // 5.
  for (int n = 0; n < workers * recordsPerWorker; ++n) {
    ASSERT_EQ(counter.seen[static_cast<std::size_t>(n)].load(), 1)
        << "worker " << n / recordsPerWorker << ", record " << n % recordsPerWorker;
  }
  EXPECT_EQ(counter.unexpected.load(), 0);
  EXPECT_EQ(counter.releases.load(), 1);
  // Holds only if the last callback set on the tool logger, which nothing replaced, was released
  // too.
  EXPECT_EQ(churn.releases.load(), churn.registrations.load());
  EXPECT_FALSE(qxtest::readLines(dir.file("cell.1.log")).empty()) << "the file never rotated";
}

}  // namespace
