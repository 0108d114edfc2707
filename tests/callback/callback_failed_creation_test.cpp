// A registration whose creation fails part-way releases the client's user
// data exactly once. Each allocation made during the call is failed in turn,
// through a replacement of the global operator new that only this test
// program uses (the library resolves its allocations to it when it shares the
// C++ runtime with the program, as on Linux; otherwise the test is skipped).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "QuorvixLog.h"
#include "support/CallbackProbe.h"
#include "support/ClientLoggers.h"

namespace {

thread_local bool injecting = false;
thread_local long allocationsBeforeFailure = 0;
thread_local long allocationsSeen = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (injecting) {
    ++allocationsSeen;
    if (allocationsBeforeFailure-- == 0) {
      injecting = false;
      throw std::bad_alloc();
    }
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
// GCC takes free() here for a mismatch with operator new; both sides are this test's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using qxtest::CallbackProbe;

struct Attempt {
  int code;
  bool failed;  // the injected failure happened during the call
};

// Runs call with its allocation number failAt (from 0) failing.
template <class Call>
Attempt withFailingAllocation(long failAt, Call&& call) {
  allocationsBeforeFailure = failAt;
  allocationsSeen = 0;
  injecting = true;
  const int code = call();
  const bool failed = !injecting;
  injecting = false;
  return {code, failed};
}

constexpr long maxAllocations = 5000;

class FailedCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK);
    // A successful call shows whether the library's allocations reach us.
    CallbackProbe probe;
    QX_LOG_Sink* sink = nullptr;
    const Attempt probeRun = withFailingAllocation(-1, [&] {
      return QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, &CallbackProbe::release, &sink);
    });
    ASSERT_EQ(probeRun.code, QX_LOG_RESULT_OK);
    ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
    if (allocationsSeen == 0) GTEST_SKIP() << "the library does not allocate through this program's operator new";
  }
  void TearDown() override { QX_LOG_Deinit(); }
};

TEST_F(FailedCreation, CallbackSinkReleasesUserDataOnEveryFailure) {
  long failures = 0;
  for (long failAt = 0; failAt < maxAllocations; ++failAt) {
    CallbackProbe probe;
    QX_LOG_Sink* sink = nullptr;
    const Attempt attempt = withFailingAllocation(failAt, [&] {
      return QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, &CallbackProbe::release, &sink);
    });
    if (attempt.code != QX_LOG_RESULT_OK) {
      ++failures;
      EXPECT_EQ(attempt.code, QX_LOG_RESULT_ERROR) << "allocation " << failAt;
      EXPECT_EQ(sink, nullptr) << "allocation " << failAt;
      EXPECT_EQ(probe.freed(), 1) << "allocation " << failAt;
      continue;
    }
    // Either no failure was left to inject (done), or one was absorbed inside
    // and the sink must be whole.
    EXPECT_EQ(probe.freed(), 0);
    ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 1) << "allocation " << failAt;
    if (!attempt.failed) break;
  }
  EXPECT_GT(failures, 0);
}

TEST_F(FailedCreation, MessageCallbackIsReleasedOnceWhateverFailed) {
  QX_LOG_Logger* parent = qxtest::getLogger("cell");
  QX_LOG_Logger* child = qxtest::getLogger("cell/arm");
  long failures = 0;
  for (long failAt = 0; failAt < maxAllocations; ++failAt) {
    CallbackProbe probe;
    const Attempt attempt = withFailingAllocation(failAt, [&] {
      return QX_LOG_Logger_SetMessageCallback(parent, &CallbackProbe::deliver, &probe, &CallbackProbe::release, true);
    });
    if (attempt.code != QX_LOG_RESULT_OK) ++failures;
    // A failure may leave the new callback in place on part of the subtree;
    // clearing it must then release it, and only once in all.
    ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(parent, true), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 1) << "allocation " << failAt;
    if (!attempt.failed) break;
  }
  EXPECT_GT(failures, 0);
  QX_LOG_Logger_Free(child);
  QX_LOG_Logger_Free(parent);
}

}  // namespace
