// The subscription list's own guarantees, on a list of the test's own: when
// unsubscribe may return, nested removals and clearing at unload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "subscriptions/TreeChangeGuard.h"
#include "subscriptions/TreeSubscriptions.h"

using namespace QuorvixLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Events from several threads, in the order they happened.
struct Timeline {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(std::move(event));
  }
};

// A callback that stops until the test lets it go on.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};

void waitAtGate(void* userData, const char*, size_t) {
  auto* gate = static_cast<Gate*>(userData);
  std::unique_lock<std::mutex> lock(gate->mutex);
  gate->entered = true;
  gate->changed.notify_all();
  gate->changed.wait(lock, [&] { return gate->released; });
}

void recordCall(void* userData, const char* name, size_t length) {
  static_cast<Timeline*>(userData)->add("called for " + std::string(name, length));
}

// A notification still walking an older list (one from before a later
// subscribe) may be about to call the subscription being removed: unsubscribe
// must wait for it too, not only for walks of the list it replaced.
TEST(TreeSubscriptionList, UnsubscribeWaitsForRunningNotificationsOfEveryListHoldingIt) {
  TreeSubscriptions subscriptions;
  Gate gate;
  Timeline timeline;
  subscriptions.subscribe(&gate, nullptr, waitAtGate, nullptr);
  const std::uint32_t removed = subscriptions.subscribe(&timeline, nullptr, recordCall, nullptr);

  std::thread notifier([&] { subscriptions.notifyRemoved("/x"); });
  {
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.changed.wait(lock, [&] { return gate.entered; });
  }
  subscriptions.subscribe(nullptr, nullptr, nullptr, nullptr);  // the notifier's list is now an older one
  std::thread unsubscriber([&] {
    EXPECT_TRUE(subscriptions.unsubscribe(removed));
    timeline.add("unsubscribe returned");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  timeline.add("notifier released");
  {
    std::lock_guard<std::mutex> lock(gate.mutex);
    gate.released = true;
  }
  gate.changed.notify_all();
  notifier.join();
  unsubscriber.join();
  EXPECT_THAT(timeline.events, ElementsAre("notifier released", "called for /x", "unsubscribe returned"));
}

struct NestingProbe {
  TreeSubscriptions* subscriptions;
  std::vector<std::string> events;
};

// Stands for a callback that pushes a setting, and the push drops the last
// reference to a node whose handle another thread has freed.
void removeInnerOnce(void* userData, const char* name, size_t length) {
  auto* probe = static_cast<NestingProbe*>(userData);
  const std::string text(name, length);
  probe->events.push_back(text + (inTreeChangeCallback() ? " flagged" : " unflagged"));
  if (text == "/outer") {
    probe->subscriptions->notifyRemoved("/inner");
    probe->events.push_back(std::string("back in /outer") + (inTreeChangeCallback() ? " flagged" : " unflagged"));
  }
}

TEST(TreeSubscriptionList, ARemovalInsideACallbackIsDeliveredNestedWithTheFlagKept) {
  TreeSubscriptions subscriptions;
  NestingProbe probe{&subscriptions, {}};
  subscriptions.subscribe(&probe, nullptr, removeInnerOnce, nullptr);
  subscriptions.notifyRemoved("/outer");
  EXPECT_THAT(probe.events, ElementsAre("/outer flagged", "/inner flagged", "back in /outer flagged"));
  EXPECT_FALSE(inTreeChangeCallback());
}

TEST(TreeSubscriptionList, AClearedListCallsNothingAndKeepsCountingIds) {
  TreeSubscriptions subscriptions;
  Timeline timeline;
  EXPECT_EQ(subscriptions.subscribe(&timeline, recordCall, recordCall, nullptr), 1u);
  subscriptions.clear();
  subscriptions.notifyCreated("/a");
  subscriptions.notifyRemoved("/a");
  EXPECT_THAT(timeline.events, IsEmpty());
  EXPECT_FALSE(subscriptions.unsubscribe(1));
  EXPECT_EQ(subscriptions.subscribe(nullptr, nullptr, nullptr, nullptr), 2u);
}

}  // namespace
