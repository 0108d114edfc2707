// Logger tree change subscriptions through the C interface: ids, the replay
// of existing loggers, creation and removal reports.
#include <QuorvixLog.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "interface/ClientSupport.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using qxtest::getOrCreate;
using qxtest::lastError;

void freeLogger(QX_LOG_Logger* logger) { EXPECT_EQ(QX_LOG_Logger_Free(logger), QX_LOG_RESULT_OK); }
// A non-null result is a handle of its own, which the caller must free like one from getOrCreate.
QX_LOG_Logger* find(const std::string& name) { return qxtest::get(name); }

// Records the events of one or more subscriptions as "+name" and "-name",
// tagged with the subscription's label when it has one.
struct EventLog {
  // Written without a lock, which relies on callbacks running on the test's single thread.
  std::vector<std::string> events;
};

// Its address is the userData of a subscription, so it must stay alive while callbacks can still
// arrive. Several subscribers may share one log, which then also shows the order in which they
// were called.
struct Subscriber {
  EventLog* log;
  std::string label;
};

// Reads one character past the given length, so the name must be null-terminated as well as
// counted. With label "2", the creation of /a becomes "2+/a"; the root's name is empty, so its
// creation is just "+".
void recordEvent(void* userData, char sign, const char* name, size_t length) {
  auto* subscriber = static_cast<Subscriber*>(userData);
  EXPECT_EQ(name[length], '\0');
  subscriber->log->events.push_back(subscriber->label + sign + std::string(name, length));
}
void recordCreated(void* userData, const char* name, size_t length) { recordEvent(userData, '+', name, length); }
void recordRemoved(void* userData, const char* name, size_t length) { recordEvent(userData, '-', name, length); }

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. Ids
// start at 1, so an id left at 0 matches no subscription.
uint32_t subscribe(Subscriber& subscriber, bool notifyExisting = false) {
  uint32_t id = 0;
  EXPECT_EQ(
      QX_LOG_SubscribeToLoggerTreeChanges(&subscriber, recordCreated, recordRemoved, nullptr, notifyExisting, &id),
      QX_LOG_RESULT_OK);
  return id;
}

// Subscriptions and their ids outlive a shutdown, so a test that expects id 1 holds only if
// nothing subscribed earlier in the same process.
class Subscriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string options = "log-auto-config-file false";
    ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, options.data(), options.size()), QX_LOG_RESULT_OK);
  }

  EventLog log_;
  Subscriber subscriber_{&log_, ""};
};

TEST_F(Subscriptions, IdsCountFromOneAndAreNeverReused) {
  Subscriber other{&log_, ""};
  EXPECT_EQ(subscribe(subscriber_), 1u);
  EXPECT_EQ(subscribe(other), 2u);
  EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(1), QX_LOG_RESULT_OK);
  EXPECT_EQ(subscribe(subscriber_), 3u);

  // A null id pointer is allowed; the subscription still takes an id and works.
  EXPECT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&other, recordCreated, nullptr, nullptr, false, nullptr),
            QX_LOG_RESULT_OK);
  // The subscription made with a null id pointer took 4.
  EXPECT_EQ(subscribe(other), 5u);
  QX_LOG_Logger* a = getOrCreate("a");
  // Ids 2, 3, 4 and 5 are still subscribed and 1 is gone, hence four reports of a single creation.
  EXPECT_THAT(log_.events, ElementsAre("+/a", "+/a", "+/a", "+/a"));
  freeLogger(a);
}

// Shutting down and initialising again neither drops subscriptions nor
// restarts the ids.
TEST_F(Subscriptions, SubscriptionsAndIdsOutliveShutDownAndReinitialisation) {
  EXPECT_EQ(subscribe(subscriber_), 1u);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);
  ASSERT_EQ(qxtest::init(), QX_LOG_RESULT_OK);
  Subscriber second{&log_, "2"};
  EXPECT_EQ(subscribe(second), 2u);
  freeLogger(getOrCreate("a"));
  // Each event goes to the subscribers in the order they subscribed, and both hear of the creation
  // before either hears of the removal.
  EXPECT_THAT(log_.events, ElementsAre("+/a", "2+/a", "-/a", "2-/a"));
}

TEST_F(Subscriptions, UnsubscribeOfAnUnknownIdFailsWithTheId) {
  const uint32_t id = subscribe(subscriber_);
  ASSERT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(id), QX_LOG_RESULT_OK);
  // One id that was valid until just now and one never handed out. 4000000000 is above the signed
  // 32-bit maximum of 2147483647, so the message must print the id as unsigned.
  for (const uint32_t unknown : {id, 4000000000u}) {
    EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(unknown), QX_LOG_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "Could not find logger tree subscription id " + std::to_string(unknown));
  }
}

TEST_F(Subscriptions, UnsubscribedCallbacksAreNoLongerCalled) {
  Subscriber second{&log_, "2"};
  const uint32_t first = subscribe(subscriber_);
  subscribe(second);
  // Created while both are subscribed, so only the removal can tell them apart.
  QX_LOG_Logger* x = getOrCreate("x");
  ASSERT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(first), QX_LOG_RESULT_OK);
  freeLogger(x);
  EXPECT_THAT(log_.events, ElementsAre("+/x", "2+/x", "2-/x"));
}

TEST(SubscriptionsWithoutInit, UnsubscribeNeedsNoInitialisationEvenWhenEnforced) {
  const std::string enforce = "log-auto-config-file false\nlog-enforce-init";
  ASSERT_EQ(QX_LOG_InitWithVersionCheck(2, 8, 1, enforce.data(), enforce.size()), QX_LOG_RESULT_OK);
  EventLog log;
  Subscriber subscriber{&log, ""};
  const uint32_t id = subscribe(subscriber);
  ASSERT_EQ(QX_LOG_Deinit(), QX_LOG_RESULT_OK);

  // An arbitrary marker that shows a refused call leaves the id untouched. Replay is requested
  // too, so the empty log also proves that nothing was replayed before the refusal.
  uint32_t refused = 77;
  EXPECT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&subscriber, recordCreated, recordRemoved, nullptr, true, &refused),
            QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(lastError(), "Call QX_LOG_Init() before accessing loggers.");
  EXPECT_EQ(refused, 77u);
  EXPECT_THAT(log.events, IsEmpty());
  EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(id), QX_LOG_RESULT_OK);
}

TEST(SubscriptionsWithoutInit, SubscribeWorksAndLogsTheDeprecationWarning) {
  qxtest::TempDir dir;
  // Must be set up before the subscribe below, or the warning counted at the end would not reach
  // the file.
  qxtest::RootLog rootLog(dir.file("root.log"));  // its own Get warned before the file was set
  EventLog log;
  Subscriber subscriber{&log, ""};
  EXPECT_EQ(subscribe(subscriber, true), 1u);
  EXPECT_THAT(log.events, ElementsAre("+"));
  EXPECT_EQ(QX_LOG_UnsubscribeFromLoggerTreeChanges(1), QX_LOG_RESULT_OK);  // checks no initialisation
  // One line in total: the subscribe warned and the unsubscribe added nothing.
  EXPECT_EQ(rootLog.linesEndingWith(qxtest::deprecationText).size(), 1u);
  rootLog.release();
}

TEST_F(Subscriptions, ReplayOfATreeWithOnlyTheRootReportsTheRoot) {
  subscribe(subscriber_, true);
  EXPECT_THAT(log_.events, ElementsAre("+"));
}

TEST_F(Subscriptions, ReplayReportsParentsBeforeChildren) {
  QX_LOG_Logger* b = getOrCreate("a/b");
  subscribe(subscriber_, true);
  EXPECT_THAT(log_.events, ElementsAre("+", "+/a", "+/a/b"));
  freeLogger(b);
}

TEST_F(Subscriptions, ReplayOnlyWhenAskedAndOnlyWithACreationCallback) {
  QX_LOG_Logger* b = getOrCreate("a/b");
  subscribe(subscriber_, false);
  // Asks for a replay but has no creation callback to deliver it to. It shares the subscriber with
  // the first subscription, so each removal below is recorded twice.
  EXPECT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&subscriber_, nullptr, recordRemoved, nullptr, true, nullptr),
            QX_LOG_RESULT_OK);
  EXPECT_THAT(log_.events, IsEmpty());
  freeLogger(b);
  EXPECT_THAT(log_.events, ElementsAre("-/a/b", "-/a/b", "-/a", "-/a"));
}

// "/a/b" gives "/a" and "/a" gives "", the root's name.
std::string parentOf(const std::string& name) { return name.substr(0, name.rfind('/')); }

// In depth-first pre-order every logger follows its parent or a descendant of
// its parent; i.e. its parent lies on the path from the root to the previous one.
bool isPreOrder(const std::vector<std::string>& order) {
  // Starts at 1 because the first name has no predecessor; the caller checks that it is the root.
  // Sibling order is left open, and missing or repeated names are left to the caller's multiset
  // comparison.
  for (size_t i = 1; i < order.size(); ++i) {
    const std::string parent = parentOf(order[i]);
    const std::string& previous = order[i - 1];
    // The added slash keeps "/a" from matching "/ab". For "/a/d" after "/a/b/c" the parent is "/a"
    // and the first three characters "/a/" match; after "/e/f" they are "/e/" and the order is
    // rejected.
    if (previous != parent && previous.compare(0, parent.size() + 1, parent + "/") != 0) return false;
  }
  return true;
}

TEST_F(Subscriptions, ReplayIsDepthFirstPreOrderOverTheLivingLoggers) {
  std::vector<QX_LOG_Logger*> held;
  // "dead/child" must stay last, since held.back() is what gets freed next.
  for (const char* name : {"a/b/c", "a/d", "e/f", "e/g/h", "a/b/i", "j", "dead/child"})
    held.push_back(getOrCreate(name));
  freeLogger(held.back());  // /dead and /dead/child die; their entries stay in the children maps
  held.pop_back();

  std::vector<std::string> order;
  // Captures nothing, so it converts to the plain function pointer the C interface takes; the
  // vector travels as userData.
  auto collect = [](void* userData, const char* name, size_t length) {
    static_cast<std::vector<std::string>*>(userData)->push_back(std::string(name, length));
  };
  // With no removal callback, the frees at the end of the test leave order alone.
  ASSERT_EQ(QX_LOG_SubscribeToLoggerTreeChanges(&order, collect, nullptr, nullptr, true, nullptr), QX_LOG_RESULT_OK);

  // Stops the test here if nothing was replayed, as front() on an empty vector is undefined.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "");
  EXPECT_TRUE(isPreOrder(order)) << ::testing::PrintToString(order);
  EXPECT_THAT(std::multiset<std::string>(order.begin(), order.end()),
              ::testing::UnorderedElementsAre("", "/a", "/a/b", "/a/b/c", "/a/b/i", "/a/d", "/e", "/e/f", "/e/g",
                                              "/e/g/h", "/j"));
  for (QX_LOG_Logger* logger : held) freeLogger(logger);
}

TEST_F(Subscriptions, CreationReportsEachNewLoggerOnTheWayParentFirst) {
  // Exists before the subscription, so creating a/b/c reports only the two loggers below it.
  QX_LOG_Logger* pre = getOrCreate("a");
  subscribe(subscriber_);
  QX_LOG_Logger* c = getOrCreate("a/b/c");
  EXPECT_THAT(log_.events, ElementsAre("+/a/b", "+/a/b/c"));

  log_.events.clear();
  // A non-null marker that is never dereferenced; it shows that a name collision does not write to
  // the output pointer.
  QX_LOG_Logger* unchanged = reinterpret_cast<QX_LOG_Logger*>(&log_);
  QX_LOG_Logger* duplicate = unchanged;
  EXPECT_EQ(QX_LOG_Logger_Create("a/b/c", 5, &duplicate), QX_LOG_RESULT_NAME_COLLISION);
  EXPECT_EQ(duplicate, unchanged);
  QX_LOG_Logger* again = getOrCreate("a/b/c");
  EXPECT_EQ(again, c);
  QX_LOG_Logger* sub = nullptr;
  ASSERT_EQ(QX_LOG_Logger_CreateSubLogger(c, "s", 1, &sub), QX_LOG_RESULT_OK);
  EXPECT_THAT(log_.events, ElementsAre("+/a/b/c/s"));

  // again and c are the same pointer, yet each successful call that returned it is matched by its
  // own free.
  for (QX_LOG_Logger* logger : {sub, again, c, pre}) freeLogger(logger);
}

TEST_F(Subscriptions, RemovalReportsChildBeforeParent) {
  QX_LOG_Logger* c = getOrCreate("a/b/c");
  Subscriber second{&log_, "2"};
  subscribe(subscriber_);
  subscribe(second);
  // Only /a/b/c has a handle; its parents live through their children, so this one free releases
  // the whole chain upwards. Both subscribers hear of one logger before its parent is reported.
  freeLogger(c);
  EXPECT_THAT(log_.events, ElementsAre("-/a/b/c", "2-/a/b/c", "-/a/b", "2-/a/b", "-/a", "2-/a"));
}

TEST_F(Subscriptions, ALivingChildKeepsItsParentUnreported) {
  QX_LOG_Logger* p = getOrCreate("p");
  QX_LOG_Logger* q = getOrCreate("p/q");
  subscribe(subscriber_);
  // Gives up the only handle to /p, but the living child /p/q still keeps it.
  freeLogger(p);
  EXPECT_THAT(log_.events, IsEmpty());
  QX_LOG_Logger* again = find("p");  // still there, found by name (with a new handle)
  ASSERT_NE(again, nullptr);
  freeLogger(again);
  EXPECT_THAT(log_.events, IsEmpty());
  // With no handle left on /p, the end of its last child removes it too.
  freeLogger(q);
  EXPECT_THAT(log_.events, ElementsAre("-/p/q", "-/p"));
}

}  // namespace
