// When a client's user data is released: exactly once per registration, at
// the moment its last holder goes, and never for calls that were refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuorvixLog.h"
#include "support/CallbackProbe.h"
#include "support/ClientLoggers.h"

using qxtest::CallbackProbe;
using qxtest::getLogger;
using qxtest::logText;

namespace {

class CallbackOwnership : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QX_LOG_Init(nullptr, 0), QX_LOG_RESULT_OK); }
  void TearDown() override { QX_LOG_Deinit(); }

  // Registers probe as the user data, so its freed() counts the releases of this registration. A
  // failed ASSERT ends this helper, not the calling test.
  static void setCallback(QX_LOG_Logger* logger, CallbackProbe& probe, bool recursive = false) {
    ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(logger, &CallbackProbe::deliver, &probe, &CallbackProbe::release,
                                               recursive),
              QX_LOG_RESULT_OK);
  }

  // The returned handle is itself a holder of the sink, so the probe is not released before
  // QX_LOG_Sink_Free, even with no logger attached.
  static QX_LOG_Sink* createSink(CallbackProbe& probe) {
    QX_LOG_Sink* sink = nullptr;
    EXPECT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, &CallbackProbe::release, &sink),
              QX_LOG_RESULT_OK);
    return sink;
  }
};

TEST_F(CallbackOwnership, ReplacingOwnCallbackReleasesTheOldOneBeforeReturning) {
  CallbackProbe first;
  CallbackProbe second;
  QX_LOG_Logger* logger = getLogger("conveyor");
  setCallback(logger, first);
  setCallback(logger, second);
  EXPECT_EQ(first.freed(), 1);
  EXPECT_EQ(second.freed(), 0);

  logText(logger, QX_LOG_LEVEL_INFO, "after replacement");
  EXPECT_TRUE(first.entries().empty());
  EXPECT_EQ(second.messages(), std::vector<std::string>{"after replacement"});

  // The same client function and data again still makes a new registration.
  setCallback(logger, second);
  // Releases go by registration, not by pointer: the repeat releases the earlier one (0 to 1) and
  // the clear releases the repeat (1 to 2), with the same user data both times.
  EXPECT_EQ(second.freed(), 1);
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(second.freed(), 2);
  EXPECT_EQ(first.freed(), 1);
  QX_LOG_Logger_Free(logger);
}

TEST_F(CallbackOwnership, ChildOwnCallbackLeavesTheInheritedOneAlone) {
  CallbackProbe parentProbe;
  CallbackProbe childProbe;
  QX_LOG_Logger* parent = getLogger("press");
  QX_LOG_Logger* child = getLogger("press/ram");
  setCallback(parent, parentProbe);
  // The child had been using its parent's callback; a setting of its own merely hides that one,
  // and clearing it lets the parent's through again.
  setCallback(child, childProbe);
  EXPECT_EQ(parentProbe.freed(), 0);
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(child, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(childProbe.freed(), 1);
  EXPECT_EQ(parentProbe.freed(), 0);
  logText(child, QX_LOG_LEVEL_INFO, "inherits again");
  EXPECT_EQ(parentProbe.messages(), std::vector<std::string>{"inherits again"});
  QX_LOG_Logger_Free(child);
  QX_LOG_Logger_Free(parent);
  // Released now that both loggers are gone; the clear on the child had not touched it.
  EXPECT_EQ(parentProbe.freed(), 1);
}

TEST_F(CallbackOwnership, RecursiveSetReplacesChildrenCallbacks) {
  // Both runs build the same tree with fresh probes. In either, the callback set first on the top
  // logger is replaced at once; the flag decides whether the two children lose theirs too.
  for (const bool recursive : {true, false}) {
    SCOPED_TRACE(recursive ? "recursive" : "not recursive");
    CallbackProbe old;
    CallbackProbe childB;
    CallbackProbe childC;
    CallbackProbe replacement;
    QX_LOG_Logger* a = getLogger("a");
    QX_LOG_Logger* b = getLogger("a/b");
    QX_LOG_Logger* c = getLogger("a/c");
    setCallback(a, old);
    setCallback(b, childB);
    setCallback(c, childC);

    setCallback(a, replacement, recursive);
    EXPECT_EQ(old.freed(), 1);
    EXPECT_EQ(childB.freed(), recursive ? 1 : 0);
    EXPECT_EQ(childC.freed(), recursive ? 1 : 0);
    // Shows which registration this child uses now: with the flag, replacement gets one message
    // and childB none; without it, the other way round.
    logText(b, QX_LOG_LEVEL_INFO, "from b");
    EXPECT_EQ(replacement.messages().size(), recursive ? 1u : 0u);
    EXPECT_EQ(childB.messages().size(), recursive ? 0u : 1u);

    for (auto* logger : {c, b, a}) QX_LOG_Logger_Free(logger);  // the whole tree below the root goes
    // Whether released by the replacement or when its logger went, a registration ends at one
    // release.
    for (const CallbackProbe* probe : {&old, &childB, &childC, &replacement}) EXPECT_EQ(probe->freed(), 1);
  }
}

TEST_F(CallbackOwnership, RecursiveClearReleasesEveryOwnCallbackOfTheSubtree) {
  CallbackProbe parentProbe;
  CallbackProbe childProbe;
  CallbackProbe grandchildProbe;
  QX_LOG_Logger* parent = getLogger("kiln");
  QX_LOG_Logger* child = getLogger("kiln/door");
  QX_LOG_Logger* grandchild = getLogger("kiln/door/latch");
  setCallback(parent, parentProbe);
  setCallback(child, childProbe);
  setCallback(grandchild, grandchildProbe);

  // Three separate registrations end in this one call, the two below parent included, before it
  // returns.
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(parent, true), QX_LOG_RESULT_OK);
  for (const CallbackProbe* probe : {&parentProbe, &childProbe, &grandchildProbe}) EXPECT_EQ(probe->freed(), 1);
  logText(grandchild, QX_LOG_LEVEL_ERROR, "nobody listens");
  for (const CallbackProbe* probe : {&parentProbe, &childProbe, &grandchildProbe}) EXPECT_TRUE(probe->entries().empty());
  for (auto* logger : {grandchild, child, parent}) QX_LOG_Logger_Free(logger);
}

TEST_F(CallbackOwnership, LastLoggerToGoReleasesItsMessageCallback) {
  CallbackProbe probe;
  QX_LOG_Logger* parent = getLogger("oven");
  QX_LOG_Logger* child = getLogger("oven/fan");
  setCallback(parent, probe);
  QX_LOG_Logger_Free(parent);  // still held by its child, which inherits the callback
  EXPECT_EQ(probe.freed(), 0);
  // The parent's handle is gone, yet a record of the child still reaches the callback set on it.
  logText(child, QX_LOG_LEVEL_INFO, "still delivered");
  EXPECT_EQ(probe.messages(), std::vector<std::string>{"still delivered"});
  // Frees the last handle: the child goes, and with it the hold on the parent, which takes the
  // callback along.
  QX_LOG_Logger_Free(child);
  EXPECT_EQ(probe.freed(), 1);
}

TEST_F(CallbackOwnership, SinkFreedWhileAttachedLivesUntilItsLastLoggerGoes) {
  CallbackProbe probe;
  QX_LOG_Sink* sink = createSink(probe);
  QX_LOG_Logger* tank = getLogger("tank");
  QX_LOG_Logger* level = getLogger("tank/level");
  ASSERT_EQ(QX_LOG_Logger_AddSink(tank, sink), QX_LOG_RESULT_OK);  // tank and tank/level hold it

  // The sink has three holders here: the handle, tank and tank/level. This call drops the first,
  // the frees below drop the other two, and the release comes with the last.
  EXPECT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
  EXPECT_EQ(probe.freed(), 0);
  logText(level, QX_LOG_LEVEL_INFO, "delivery goes on");
  EXPECT_EQ(probe.messages(), std::vector<std::string>{"delivery goes on"});

  QX_LOG_Logger_Free(level);
  EXPECT_EQ(probe.freed(), 0);  // tank still holds it
  QX_LOG_Logger_Free(tank);
  EXPECT_EQ(probe.freed(), 1);
}

TEST_F(CallbackOwnership, SinkIsReleasedByWhicheverHolderGoesLast) {
  {
    SCOPED_TRACE("removed from its only logger while the handle still holds it");
    CallbackProbe probe;
    QX_LOG_Sink* sink = createSink(probe);
    QX_LOG_Logger* logger = getLogger("mixer");
    ASSERT_EQ(QX_LOG_Logger_AddSink(logger, sink), QX_LOG_RESULT_OK);
    ASSERT_EQ(QX_LOG_Logger_RemoveSink(logger, sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 0);  // the handle still holds it
    ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 1);
    // The logger gave the sink up at the removal, so its end must not release the user data a
    // second time.
    QX_LOG_Logger_Free(logger);
    EXPECT_EQ(probe.freed(), 1);
  }
  {
    SCOPED_TRACE("removed from a descendant only: the parent delivers and holds it until it goes");
    CallbackProbe probe;
    QX_LOG_Sink* sink = createSink(probe);
    QX_LOG_Logger* parent = getLogger("silo");
    QX_LOG_Logger* child = getLogger("silo/gate");
    ASSERT_EQ(QX_LOG_Logger_AddSink(parent, sink), QX_LOG_RESULT_OK);
    // Adding reached down to the child, but removing from the child leaves the parent's entry
    // alone, so one logger and the handle remain as holders.
    ASSERT_EQ(QX_LOG_Logger_RemoveSink(child, sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 0);
    ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 0);  // the parent still holds it
    logText(parent, QX_LOG_LEVEL_INFO, "parent only");
    logText(child, QX_LOG_LEVEL_INFO, "not delivered");
    EXPECT_EQ(probe.messages(), std::vector<std::string>{"parent only"});
    QX_LOG_Logger_Free(parent);  // the child keeps its parent node alive
    EXPECT_EQ(probe.freed(), 0);
    // The child no longer has the sink itself; its end matters because it was what kept the
    // parent, the last holder, alive.
    QX_LOG_Logger_Free(child);
    EXPECT_EQ(probe.freed(), 1);
  }
  {
    SCOPED_TRACE("a sink on no logger goes with its handle");
    CallbackProbe probe;
    QX_LOG_Sink* sink = createSink(probe);
    ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
    EXPECT_EQ(probe.freed(), 1);
  }
}

TEST_F(CallbackOwnership, NullCallbacksAreRefusedOrMeanNone) {
  CallbackProbe probe;
  // A marker value, compared but not dereferenced here: finding it again shows that the refused
  // call left its output parameter alone.
  QX_LOG_Sink* untouched = reinterpret_cast<QX_LOG_Sink*>(&probe);
  EXPECT_EQ(QX_LOG_Sink_CreateCallbackSink(nullptr, &probe, &CallbackProbe::release, &untouched),
            QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(untouched, reinterpret_cast<QX_LOG_Sink*>(&probe));
  EXPECT_EQ(qxtest::lastErrorMessage(), "");  // refused without a message

  QX_LOG_Logger* logger = getLogger("null");
  // Unlike the sink's, a message callback may be null and then means no delivery. No release falls
  // due for it, neither at the clear nor when the logger goes.
  EXPECT_EQ(QX_LOG_Logger_SetMessageCallback(logger, nullptr, &probe, &CallbackProbe::release, true),
            QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, true), QX_LOG_RESULT_OK);
  QX_LOG_Logger_Free(logger);
  EXPECT_EQ(probe.freed(), 0);
}

TEST_F(CallbackOwnership, NullFreeFunctionIsAcceptedAndNothingIsCalled) {
  CallbackProbe probe;
  QX_LOG_Logger* logger = getLogger("nofree");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(logger, &CallbackProbe::deliver, &probe, nullptr, false),
            QX_LOG_RESULT_OK);
  QX_LOG_Sink* sink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, nullptr, &sink), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_AddSink(logger, sink), QX_LOG_RESULT_OK);
  logText(logger, QX_LOG_LEVEL_INFO, "twice");
  // The logger has two outputs on the same probe, the message callback and the sink, so one record
  // arrives twice.
  EXPECT_EQ(probe.messages().size(), 2u);
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, false), QX_LOG_RESULT_OK);
  // Drops the handle's hold while the logger still has the sink, so that freeing the logger is
  // what destroys it.
  ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
  QX_LOG_Logger_Free(logger);  // destroys the sink: nothing to call, nothing crashes
  EXPECT_EQ(probe.freed(), 0);
}

TEST_F(CallbackOwnership, RefusedCallsLeaveUserDataWithTheCaller) {
  CallbackProbe probe;
  // Each of the three calls lacks one required pointer: the output here, the logger in the other
  // two. A refusal makes no registration, so the user data stays the caller's and freed() ends at
  // 0.
  EXPECT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &probe, &CallbackProbe::release, nullptr),
            QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_NE(qxtest::lastErrorMessage().find("sink"), std::string::npos);
  EXPECT_EQ(QX_LOG_Logger_SetMessageCallback(nullptr, &CallbackProbe::deliver, &probe, &CallbackProbe::release, false),
            QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_NE(qxtest::lastErrorMessage().find("logger"), std::string::npos);
  EXPECT_EQ(QX_LOG_Logger_ClearMessageCallback(nullptr, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(probe.freed(), 0);
}

TEST_F(CallbackOwnership, SinkFreeRecognisesHandlesItDoesNotHold) {
  CallbackProbe probe;
  QX_LOG_Sink* sink = createSink(probe);
  ASSERT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
  ASSERT_EQ(probe.freed(), 1);

  struct Case {
    const char* what;
    QX_LOG_Sink* handle;
  };
  // Its address serves as a non-null handle value that no create call returned.
  int notAHandle = 0;
  const Case cases[] = {
      {"already freed", sink},
      {"never made by the library", reinterpret_cast<QX_LOG_Sink*>(&notAHandle)},
      {"null", nullptr},
  };
  // After the one real free above, the three refusals must leave the release count at 1.
  for (const auto& c : cases) {
    EXPECT_EQ(QX_LOG_Sink_Free(c.handle), QX_LOG_RESULT_INVALID_ARGUMENT) << c.what;
    EXPECT_NE(qxtest::lastErrorMessage().find("sink"), std::string::npos) << c.what;
  }
  EXPECT_EQ(probe.freed(), 1);
}

}  // namespace

namespace {

int configure(const std::string& options) { return QX_LOG_Configure(options.data(), options.size()); }

// User data that owns a logger handle and frees it when it is released, as a
// C++ callable that holds a logger does in its destructor.
struct HandleOwner {
  QX_LOG_Logger* owned = nullptr;
  int releases = 0;
  // Keeps the result of the nested call for checking outside the callback; -1 means release has
  // not run.
  int freeResult = -1;

  // Calls back into the library while the export that released the user data is still running,
  // which could deadlock if that export held a lock the nested call needs.
  static void release(void* self) {
    auto& owner = *static_cast<HandleOwner*>(self);
    ++owner.releases;
    owner.freeResult = QX_LOG_Logger_Free(owner.owned);
  }
  static void ignore(void*, const char*, int, long long, unsigned long long, const char*, const char*) {}
};

TEST_F(CallbackOwnership, FreeFunctionMayReleaseHandlesWhenAGuardedCallReleasesIt) {
  // Released by QX_LOG_Sink_Free (no logger holds the sink).
  HandleOwner sinkData{getLogger("owned/by/sink")};
  // This sink joins no logger, so the handle is its one holder and freeing it runs release inside
  // that call.
  QX_LOG_Sink* sink = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&HandleOwner::ignore, &sinkData, &HandleOwner::release, &sink),
            QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Sink_Free(sink), QX_LOG_RESULT_OK);
  EXPECT_EQ(sinkData.releases, 1);
  EXPECT_EQ(sinkData.freeResult, QX_LOG_RESULT_OK);

  // Released by QX_LOG_Logger_Free, which destroys the logger holding the callback.
  HandleOwner callbackData{getLogger("owned/by/callback")};
  // This logger has no other handle and no children, so freeing it destroys the node, and the
  // nested call then frees a different logger.
  QX_LOG_Logger* holder = getLogger("holder");
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(holder, &HandleOwner::ignore, &callbackData, &HandleOwner::release,
                                             false),
            QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Logger_Free(holder), QX_LOG_RESULT_OK);
  EXPECT_EQ(callbackData.releases, 1);
  EXPECT_EQ(callbackData.freeResult, QX_LOG_RESULT_OK);

  // Released by replacing a message callback: the logger's lock is free again
  // by then, so the free function may change that same logger.
  struct Replaced {
    // The logger that holds this registration is also the one the free function changes.
    QX_LOG_Logger* logger;
    int setResult = -1;
    static void release(void* self) {
      auto& replaced = *static_cast<Replaced*>(self);
      replaced.setResult = QX_LOG_Logger_SetLogLevel(replaced.logger, QX_LOG_LEVEL_ERROR, false);
    }
  };
  QX_LOG_Logger* other = getLogger("other");
  Replaced replaced{other};
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(other, &HandleOwner::ignore, &replaced, &Replaced::release, false),
            QX_LOG_RESULT_OK);
  // Runs Replaced::release before it returns, so setResult and the level can be read straight
  // after.
  ASSERT_EQ(QX_LOG_Logger_ClearMessageCallback(other, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(replaced.setResult, QX_LOG_RESULT_OK);
  QX_LOG_LogLevel level = 0;
  ASSERT_EQ(QX_LOG_Logger_GetLogLevel(other, &level), QX_LOG_RESULT_OK);
  EXPECT_EQ(level, QX_LOG_LEVEL_ERROR);
  QX_LOG_Logger_Free(other);

  // Both owned handles are gone: nothing is left for the shut-down report.
  QX_LOG_Logger* left = nullptr;
  // Making "owned/by/sink" and "owned/by/callback" also made the nodes above them, so a successful
  // lookup that yields null for "owned" shows that the whole branch has gone.
  ASSERT_EQ(QX_LOG_Logger_Get("owned", 5, &left), QX_LOG_RESULT_OK);
  EXPECT_EQ(left, nullptr);
}

// Has no fixture and makes no call to QX_LOG_Init. The sink and the logger are made before
// enforcement is switched on, to give the later calls live handles.
TEST(CallbackOwnershipUninitialised, EnforcementRefusesSinkExportsButNotMessageCallbacks) {
  CallbackProbe existingProbe;
  QX_LOG_Sink* existing = nullptr;
  ASSERT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &existingProbe, &CallbackProbe::release, &existing),
            QX_LOG_RESULT_OK);  // without initialisation: only the deprecation warning
  QX_LOG_Logger* logger = getLogger("enforced");
  ASSERT_EQ(configure("log-enforce-init true"), QX_LOG_RESULT_OK);

  CallbackProbe refusedProbe;
  QX_LOG_Sink* const untouched = reinterpret_cast<QX_LOG_Sink*>(&refusedProbe);
  QX_LOG_Sink* sink = untouched;
  // After initialisation a null callback gives QX_LOG_RESULT_INVALID_ARGUMENT; the other code here
  // shows that the initialisation check comes first.
  EXPECT_EQ(QX_LOG_Sink_CreateCallbackSink(nullptr, &refusedProbe, &CallbackProbe::release, &sink),
            QX_LOG_RESULT_NOT_INITIALIZED);  // before the callback is looked at
  EXPECT_EQ(QX_LOG_Sink_CreateCallbackSink(&CallbackProbe::deliver, &refusedProbe, &CallbackProbe::release, &sink),
            QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(qxtest::lastErrorMessage(), "Call QX_LOG_Init() before accessing loggers.");
  EXPECT_EQ(sink, untouched);
  // Refused before the handle is given up, so the same free can succeed further down, after the
  // second configure call.
  EXPECT_EQ(QX_LOG_Sink_Free(existing), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(existingProbe.freed(), 0);  // the refused free kept the handle

  // The message callback exports check nothing of the kind.
  CallbackProbe settingProbe;
  EXPECT_EQ(QX_LOG_Logger_SetMessageCallback(logger, &CallbackProbe::deliver, &settingProbe, &CallbackProbe::release,
                                             false),
            QX_LOG_RESULT_OK);
  // Set and cleared under enforcement, the registration is still released once, as it is in an
  // initialised library.
  EXPECT_EQ(QX_LOG_Logger_ClearMessageCallback(logger, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(settingProbe.freed(), 1);

  ASSERT_EQ(configure(""), QX_LOG_RESULT_OK);
  EXPECT_EQ(QX_LOG_Sink_Free(existing), QX_LOG_RESULT_OK);
  EXPECT_EQ(existingProbe.freed(), 1);
  EXPECT_EQ(refusedProbe.freed(), 0);
  QX_LOG_Logger_Free(logger);
}

}  // namespace
