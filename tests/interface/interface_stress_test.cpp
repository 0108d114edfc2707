// Many client threads using the guarded and the per-logger exports at once
// (run under TSan as well): nothing may race, deadlock or lose a count.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

using namespace qxtest;

namespace {

// Four workers hammer a small set of shared loggers while one outer initialisation stays open
// around them. Each round takes a logger handle, logs, changes its level, sometimes reconfigures,
// then frees what it took. Failed calls add to one atomic counter, checked after the join, and the
// closing shut-downs check the initialisation count.
TEST(InterfaceStress, CreatorsFreesSettersLoggingAndConfigurationInParallel) {
  TempDir dir;
  ASSERT_EQ(init(), QX_LOG_RESULT_OK);
  const std::string file = dir.file("shared.log");
  const std::string fileOptions = "log-file /stress " + file;
  ASSERT_EQ(configure(fileOptions), QX_LOG_RESULT_OK);

  constexpr int threads = 4, rounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < rounds; ++i) {
        // At most 21 names exist, so threads collide: with i = 8, t = 1 gives "stress/n1/t0", and
        // threads 0 and 3 agree in every round.
        const std::string name = "stress/n" + std::to_string(i % 7) + "/t" + std::to_string((t + i) % 3);
        QX_LOG_Logger* logger = nullptr;
        if (QX_LOG_Logger_GetOrCreate(name.data(), name.size(), &logger) != QX_LOG_RESULT_OK) ++failures;
        if (logText(logger, QX_LOG_LEVEL_WARNING, "a line from a worker") != QX_LOG_RESULT_OK) ++failures;
        if (QX_LOG_Logger_SetLogLevel(logger, i % 2 ? QX_LOG_LEVEL_DEBUG : QX_LOG_LEVEL_INFO, i % 5 == 0) != 0) {
          ++failures;
        }
        if (i % 10 == t) {
          const std::string options = "log-level /stress/n" + std::to_string(i % 7) + " info";
          if (configure(options) != QX_LOG_RESULT_OK) ++failures;
          // This nested pair must stay balanced: this thread still holds a handle, and only the
          // outer initialisation keeps this shut-down from being the last.
          if (init() != QX_LOG_RESULT_OK || QX_LOG_Deinit() != QX_LOG_RESULT_OK) ++failures;
        }
        QX_LOG_Logger* sub = nullptr;
        if (QX_LOG_Logger_GetOrCreateSubLogger(logger, "leaf", 4, &sub) != QX_LOG_RESULT_OK) ++failures;
        if (QX_LOG_Logger_Free(sub) != QX_LOG_RESULT_OK) ++failures;
        if (QX_LOG_Logger_Free(logger) != QX_LOG_RESULT_OK) ++failures;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(failures.load(), 0) << lastError();
  // Every handle was released: the last shut-down is not refused.
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  // Each worker nests 30 pairs, so 121 initialisations meet 121 shut-downs; one lost or extra
  // count would change a result here.
  EXPECT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_NOT_INITIALIZED);
}

}  // namespace
