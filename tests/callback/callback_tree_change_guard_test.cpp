// Inside a tree change callback the guarded sink exports are refused and take
// no ownership, while the unguarded callback and metadata exports work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QuorvixLog.h"
#include "support/CallbackProbe.h"
#include "support/ClientLoggers.h"

using qxtest::CallbackProbe;
using qxtest::getLogger;

namespace {

// What the notification did, for the test to check afterwards.
struct InsideNotification {
  CallbackProbe refusedProbe;  // offered to the refused creation
  QX_LOG_Sink* existingSink = nullptr;
  QX_LOG_Sink* createdSink = nullptr;
  int createCode = -1;
  std::string createMessage;
  int freeCode = -1;
  int threadNameCode = -1;
  int clearThreadNameCode = -1;
};

// Runs while the test creates its logger. It only stores results, and the test body checks them
// once the notification is over.
void onCreated(void* userData, const char*, size_t) {
  auto& inside = *static_cast<InsideNotification*>(userData);
  inside.createCode = QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &inside.refusedProbe,
                                                     &CallbackProbe::release, &inside.createdSink);
  // Read directly after the refused creation, before the calls below can change the last error.
  inside.createMessage = qxtest::lastErrorMessage();
  inside.freeCode = QX_LOG_Sink_Free(inside.existingSink);
  // 8 is the length of "notifier". The ids 77 and 78 are plain numbers, not those of running
  // threads that the test looked up.
  inside.threadNameCode = QX_LOG_SetThreadName(77, "notifier", 8);
  inside.clearThreadNameCode = QX_LOG_ClearThreadName(78);
}

class TreeChangeGuard : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK); }
  void TearDown() override { QX_LOG_Deinit(); }
};

TEST_F(TreeChangeGuard, SinkExportsAreRefusedAndMetadataExportsWork) {
  CallbackProbe rootProbe;
  QX_LOG_Logger* root = getLogger("");
  // Registered without a release function, so the probe stays the test's own and must outlive the
  // registration.
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, &CallbackProbe::deliver, &rootProbe, nullptr, false),
            QX_LOG_RESULT_OK);
  CallbackProbe existingProbe;
  InsideNotification inside;
  // Made before the subscription, because the notification needs a live handle to try to free.
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &existingProbe, &CallbackProbe::release,
                                           &inside.existingSink),
            QX_LOG_RESULT_OK);
  std::uint32_t subscription = 0;
  ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&inside, &onCreated, nullptr, nullptr, false, &subscription),
            QX_LOG_RESULT_OK);

  // Creating this logger triggers onCreated. The results are read without any waiting, so the
  // notification must have finished by the time the subscription ends.
  QX_LOG_Logger* logger = getLogger("guarded");
  ASSERT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(subscription), QX_LOG_RESULT_OK);

  EXPECT_EQ(inside.createCode, QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
  EXPECT_EQ(inside.createMessage, "Attempted to call a QuorvixLog function from inside a tree change callback");
  EXPECT_EQ(inside.createdSink, nullptr);
  // A refused creation must not call the release function: the user data still belongs to the
  // caller.
  EXPECT_EQ(inside.refusedProbe.freed(), 0);
  EXPECT_EQ(inside.freeCode, QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
  EXPECT_EQ(existingProbe.freed(), 0);  // the refused free released nothing
  EXPECT_EQ(inside.threadNameCode, QX_LOG_RESULT_OK);
  EXPECT_EQ(inside.clearThreadNameCode, QX_LOG_RESULT_OK);
  // Exactly one message: naming thread 77 is logged, while clearing 78, which was never named
  // here, succeeds without logging anything.
  EXPECT_EQ(rootProbe.messages(), std::vector<std::string>{"QuorvixLog.ThreadName:77:notifier"});

  // Outside the notification the same call on the same handle succeeds, and the release function
  // runs once.
  ASSERT_EQ(QX_LOG_Sink_Free(inside.existingSink), QX_LOG_RESULT_OK);  // the handle was still valid
  EXPECT_EQ(existingProbe.freed(), 1);
  // The root's callback points at rootProbe, a local that is gone before TearDown shuts the
  // library down, so it is cleared here.
  QX_LOG_Logger_ClearMessageCallback(root, false);
  QX_LOG_Logger_Free(logger);
  QX_LOG_Logger_Free(root);
}

}  // namespace
