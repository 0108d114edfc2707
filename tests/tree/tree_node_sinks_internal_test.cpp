// Each output of a node on its own: a sink that throws, placed before a
// message callback and another sink, costs neither of them the record; the
// failure is reported and handed back to the caller.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include <spdlog/sinks/sink.h>

#include "outputs/callback/CallbackSink.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

enum class Fault { OnWrite, OnFlush, ForeignOnWrite };

// Throws a standard exception (or, for ForeignOnWrite, an int) where told.
class FailingSink final : public spdlog::sinks::sink {
 public:
  explicit FailingSink(Fault fault) : fault_(fault) {}
  void log(const spdlog::details::log_msg&) override {
    if (fault_ == Fault::OnWrite) throw std::runtime_error("write refused");
    if (fault_ == Fault::ForeignOnWrite) throw 7;
  }
  void flush() override {
    if (fault_ == Fault::OnFlush) throw std::runtime_error("flush refused");
  }
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

 private:
  Fault fault_;
};

class CountingSink final : public spdlog::sinks::sink {
 public:
  void log(const spdlog::details::log_msg&) override { ++records; }
  void flush() override { ++flushes; }
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}
  std::atomic<int> records{0};
  std::atomic<int> flushes{0};
};

std::string failureText(const std::exception_ptr& failure) {
  if (!failure) return "none";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const int& number) {
    return "int " + std::to_string(number);
  }
}

TEST(NodeSinks, FailingSinkBeforeOthersCostsThemNothing) {
  struct Case {
    Fault fault;
    LogLevel level;
    const char* failure;
    int flushesAfter;
  };
  const Case cases[] = {
      {Fault::OnWrite, Level::Info, "write refused", 0},
      {Fault::ForeignOnWrite, Level::Error, "int 7", 0},
      {Fault::OnWrite, Level::Meta, "write refused", 1},
      {Fault::OnFlush, Level::Meta, "flush refused", 1},
      {Fault::OnFlush, Level::Critical, "none", 0},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    const auto node = getOrCreateLogger("faulty");
    std::vector<std::string> received;
    auto counting = std::make_shared<CountingSink>();
    node->addSink(std::make_shared<FailingSink>(c.fault));
    node->setMessageCallback([&received](const LogEntry& entry) { received.push_back(entry.message); }, false);
    node->addSink(counting);
    EXPECT_EQ(failureText(node->logMessage(c.level, "first")), c.failure);
    EXPECT_EQ(failureText(node->logMessage(c.level, "second")), c.failure);
    EXPECT_THAT(received, ElementsAre("first", "second"));
    EXPECT_EQ(counting->records, 2);
    EXPECT_EQ(counting->flushes, 2 * c.flushesAfter);
  }
  // spdlog's default handler reports at most once a second, naming the
  // logger: the first failure here is the process's first.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("] [/faulty] {write refused}"));
}

}  // namespace
