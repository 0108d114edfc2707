// The sender between the logging threads and a target, against a scripted
// transport: what a full queue drops and reports, what a target that is
// away, hangs or comes back costs the caller, and how long a stop takes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "outputs/Record.h"
#include "outputs/remote/QueuedRecord.h"
#include "outputs/remote/Sender.h"
#include "outputs/remote/Transport.h"

namespace {

using namespace QuorvixLog;
using Remote::Sender;
using Clock = std::chrono::steady_clock;

// A target the test switches on and off, or makes hang until released.
struct Script {
  std::mutex mutex;
  std::condition_variable changed;
  bool up = true;
  bool hang = false;
  int connects = 0;
  std::vector<std::string> received;
};

class ScriptedTransport final : public Remote::Transport {
 public:
  ScriptedTransport(std::shared_ptr<Script> script, bool keeps) : script_(std::move(script)), keeps_(keeps) {}
  std::string describe() const override { return "the scripted target"; }
  bool keepsRecordsWhileAway() const override { return keeps_; }
  bool connect(std::string& failure) override {
    std::lock_guard<std::mutex> lock(script_->mutex);
    ++script_->connects;
    if (!script_->up) failure = "refused";
    return script_->up;
  }
  std::size_t send(const std::vector<std::string>& messages, std::size_t first, Platform::Deadline deadline,
                   std::size_t&, std::string& failure) override {
    std::unique_lock<std::mutex> lock(script_->mutex);
    script_->changed.wait_until(lock, deadline, [&] { return !script_->hang; });
    if (script_->hang) return 0;  // the deadline passed
    if (!script_->up) {
      failure = "lost";
      return 0;
    }
    for (std::size_t i = first; i < messages.size(); ++i) script_->received.push_back(messages[i]);
    return messages.size() - first;
  }
  void disconnect() noexcept override {}
  void forgetInheritedConnection() noexcept override {}
  std::string format(const Record& record) override {
    return std::string(record.payload.data(), record.payload.size());
  }
  std::string notice(std::string_view text) const override { return "notice: " + std::string(text); }

 private:
  std::shared_ptr<Script> script_;
  bool keeps_;
};

Remote::QueuedRecord queued(const std::string& text) {
  return Remote::QueuedRecord::of(Record("", spdlog::level::info, text));
}

struct Fixture {
  explicit Fixture(bool keeps) : sender(std::make_unique<ScriptedTransport>(script, keeps)) {}
  void set(bool up, bool hang = false) {
    std::lock_guard<std::mutex> lock(script->mutex);
    script->up = up;
    script->hang = hang;
    script->changed.notify_all();
  }
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(script->mutex);
    return script->received;
  }
  bool waitForReceived(std::size_t count) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (received().size() < count) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool waitForConnects(int count) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(script->mutex);
        if (script->connects >= count) return true;
      }
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::shared_ptr<Script> script = std::make_shared<Script>();
  Sender sender;
};

TEST(QueuedRecord, CopiesTheFieldsBesideTheRestAndGivesThemBack) {
  std::string key = "k";
  std::string value("a\0b", 3);
  const RecordField fields[] = {{key, value}, {"", ""}};
  Record record(spdlog::source_loc("f.cpp", 3, "fn"), "lg", spdlog::level::warn, "msg");
  record.fields = fields;
  record.fieldCount = 2;
  const auto queued = Remote::QueuedRecord::of(record);
  key = "x";  // the copy must not view the caller's memory
  value = "yyy";
  std::vector<RecordField> views;
  const Record back = queued.view(views);
  EXPECT_EQ(std::string(back.payload.data(), back.payload.size()), "msg");
  EXPECT_EQ(std::string(back.logger_name.data(), back.logger_name.size()), "lg");
  EXPECT_STREQ(back.source.filename, "f.cpp");
  EXPECT_STREQ(back.source.funcname, "fn");
  EXPECT_EQ(back.source.line, 3);
  ASSERT_EQ(back.fieldCount, 2u);
  EXPECT_EQ(back.fields[0].key, "k");
  EXPECT_EQ(back.fields[0].value, std::string_view("a\0b", 3));
  EXPECT_EQ(back.fields[1].key, "");
  EXPECT_EQ(back.fields[1].value, "");
  // The fields count toward the queue's byte bound: their sizes and texts.
  record.fieldCount = 0;
  EXPECT_EQ(queued.size(), Remote::QueuedRecord::of(record).size() + 2 * 2 * sizeof(std::uint32_t) + 4);
}

TEST(Sender, AFullQueueDropsTheNewestAndTheCountIsReportedWhenTheTargetIsBack) {
  Fixture f(true);
  f.set(false);
  constexpr std::size_t extra = 7;
  for (std::size_t i = 0; i < Sender::queueRecords + extra; ++i) f.sender.enqueue(queued("r" + std::to_string(i)));
  EXPECT_EQ(f.sender.counts().dropped, extra);
  EXPECT_EQ(f.sender.counts().queued, Sender::queueRecords);
  ASSERT_TRUE(f.waitForConnects(1)) << "the thread never tried the target";
  f.set(true);
  ASSERT_TRUE(f.waitForReceived(Sender::queueRecords));
  f.sender.enqueue(queued("after"));  // after the notice, which follows what was queued
  ASSERT_TRUE(f.waitForReceived(Sender::queueRecords + 2));
  const auto got = f.received();
  for (std::size_t i = 0; i < Sender::queueRecords; ++i) ASSERT_EQ(got[i], "r" + std::to_string(i));
  EXPECT_NE(got[Sender::queueRecords].find("dropped 7 records"), std::string::npos) << got[Sender::queueRecords];
  EXPECT_EQ(got.back(), "after");
  ASSERT_TRUE(f.sender.hasReport());
  const std::string report = f.sender.takeReport();
  EXPECT_NE(report.find("is unavailable (refused)"), std::string::npos) << report;
  EXPECT_NE(report.find("dropped 7 records"), std::string::npos) << report;
  EXPECT_FALSE(f.sender.hasReport()) << "a report is handed out once";
}

TEST(Sender, TheQueueIsBoundedInBytesToo) {
  Fixture f(true);
  f.set(false);
  const std::string big(Sender::queueBytes / 4, 'b');
  for (int i = 0; i < 6; ++i) f.sender.enqueue(queued(big));
  const auto counts = f.sender.counts();
  EXPECT_EQ(counts.queued + counts.dropped, 6u);
  EXPECT_LE(counts.queued, 4u);
  EXPECT_GE(counts.dropped, 2u);
}

// A target that hangs holds the sender's thread, never the caller: every
// record is taken while it hangs.
TEST(Sender, ACallerNeverWaitsForATargetThatHangs) {
  Fixture f(true);
  f.set(true, true);
  f.sender.enqueue(queued("first"));  // the thread takes it and hangs in send
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::atomic<int> returned{0};
  std::thread caller([&] {
    for (int i = 0; i < 5000; ++i) {
      f.sender.enqueue(queued("r" + std::to_string(i)));
      ++returned;
    }
  });
  caller.join();  // would hang with the target if enqueue waited for it
  EXPECT_EQ(returned.load(), 5000);
  EXPECT_TRUE(f.received().empty());
  f.set(true, false);
  ASSERT_TRUE(f.waitForReceived(5001));
  EXPECT_EQ(f.sender.counts().dropped, 0u);
}

TEST(Sender, AnAwayTargetIsTriedAgainWithBackoffAndGetsTheRecordsInOrder) {
  Fixture f(true);
  f.set(false);
  for (int i = 0; i < 100; ++i) f.sender.enqueue(queued("r" + std::to_string(i)));
  std::this_thread::sleep_for(Sender::firstBackoff * 4);
  const int attempts = [&] {
    std::lock_guard<std::mutex> lock(f.script->mutex);
    return f.script->connects;
  }();
  // 0.1 s, 0.2 s, ...: a few attempts in 0.4 s, not a busy loop.
  EXPECT_GE(attempts, 2);
  EXPECT_LE(attempts, 4);
  f.set(true);
  ASSERT_TRUE(f.waitForReceived(100));
  const auto got = f.received();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], "r" + std::to_string(i));
}

// The journal's way: what comes while the target is away is dropped and
// counted, not delivered later.
TEST(Sender, ATargetThatKeepsNothingWhileAwayDropsAndCounts) {
  Fixture f(false);
  f.set(false);
  for (int i = 0; i < 50; ++i) f.sender.enqueue(queued("gap"));
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (f.sender.counts().dropped < 50 && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(f.sender.counts().dropped, 50u);
  f.set(true);
  f.sender.enqueue(queued("back"));
  ASSERT_TRUE(f.waitForReceived(2));
  const auto got = f.received();
  EXPECT_EQ(got[0], "back");
  EXPECT_NE(got[1].find("dropped 50 records"), std::string::npos);
}

// A stop gives a hanging target the drain time and no more, drops what is
// left (counted), and a later record starts the thread again.
TEST(Sender, AStopDrainsForTheBoundedTimeThenDropsTheRest) {
  Fixture f(true);
  f.set(true, true);
  for (int i = 0; i < 10; ++i) f.sender.enqueue(queued("r"));
  const auto started = Clock::now();
  f.sender.beginStop(started + Sender::drainTime);
  f.sender.finishStop();
  const auto took = Clock::now() - started;
  EXPECT_GE(took, Sender::drainTime - std::chrono::milliseconds(50));
  EXPECT_LT(took, Sender::drainTime + std::chrono::seconds(2));
  EXPECT_EQ(f.sender.counts().dropped, 10u);
  f.set(true, false);
  f.sender.enqueue(queued("later"));
  ASSERT_TRUE(f.waitForReceived(1));
  EXPECT_EQ(f.received().front(), "later");
}

TEST(Sender, WaitingAtExitReturnsOnceTheQueueIsWritten) {
  Fixture f(true);
  for (int i = 0; i < 1000; ++i) f.sender.enqueue(queued("r" + std::to_string(i)));
  f.sender.waitUntilWritten(Clock::now() + std::chrono::seconds(10));
  EXPECT_EQ(f.received().size(), 1000u);
}

}  // namespace
