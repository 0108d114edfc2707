// A node whose last owner lets go while another thread walks the subtree (a
// setting push, adding or removing a sink) is destroyed once that walk has released its
// locks. Its removal is therefore told with no node lock held, and whoever is
// told may change the settings of any node, ancestors included.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tree/LoggerNode.h"
#include "tree/TreeHooks.h"

namespace {

using namespace QuorvixLog;

std::atomic<int> creations{0};
std::atomic<int> removals{0};

void onCreated(std::string_view) { ++creations; }

// Touches the root's settings, which takes the root's lock.
void onRemovedSetRootLevel(std::string_view) noexcept {
  ++removals;
  try {
    getRootLogger()->setConsoleOutputEnabled(false, false);
  } catch (...) {
  }
}

TEST(NodeRelease, RemovalDuringAWalkRunsWithoutNodeLocks) {
  TreeHooks hooks;
  hooks.loggerCreated = &onCreated;
  hooks.loggerRemoved = &onRemovedSetRootLevel;
  installTreeHooks(hooks);
  const LoggerNode::Ptr root = getRootLogger();
  const LoggerNode::Ptr parent = getOrCreateLogger("walked");
  const int before = creations;

  auto run = std::async(std::launch::async, [&] {
    std::atomic<bool> stop{false};
    std::thread walker([&] {
      for (int round = 0; !stop; ++round) {
        root->setLogLevel(round % 2 == 0 ? 2 : 3, true);
      }
    });
    for (int round = 0; round < 3000; ++round) {
      std::vector<LoggerNode::Ptr> children;
      for (int i = 0; i < 16; ++i) children.push_back(parent->getOrCreateSubLogger("c" + std::to_string(i)));
    }
    stop = true;
    walker.join();
  });
  if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "deadlock: a removal was told while the walk held node locks\n");
    std::_Exit(1);
  }
  run.get();
  // A child still held by the walk is found again instead of made anew, so
  // how many were made depends on scheduling (a loaded machine lets the walk
  // hold them for many rounds); more than one round's worth shows removals
  // happened while the walk ran. Every child made was removed and told once.
  EXPECT_GT(creations - before, 16);
  EXPECT_EQ(removals.load(), creations - before);
}

}  // namespace
