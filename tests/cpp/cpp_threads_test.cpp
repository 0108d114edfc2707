// The C++ header under threads: loggers shared by several logging threads
// while another thread keeps replacing their message callback. Every record
// reaches the added sink, and every replaced callable is destroyed exactly
// once (run in the TSan and ASan builds too).
#include <QuorvixLog.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(CppHeaderThreads, LoggingWhileCallbacksAreReplaced) {
  qxlog::Session session("");
  qxlog::Logger logger = qxlog::Logger::create("threads");
  auto delivered = std::make_shared<std::atomic<int>>(0);
  qxlog::Sink sink = qxlog::Sink::create([delivered](const qxlog::Record&) { ++*delivered; });
  logger.addSink(sink);

  constexpr int threads = 4;
  constexpr int perThread = 2000;
  constexpr int replacements = 200;
  std::vector<std::weak_ptr<int>> tokens;
  std::thread replacer([&] {
    for (int i = 0; i < replacements; ++i) {
      auto token = std::make_shared<int>(i);
      tokens.push_back(token);
      logger.setMessageCallback([token](const qxlog::Record&) {});
    }
    logger.clearMessageCallback();
  });
  std::vector<std::thread> loggers;
  for (int t = 0; t < threads; ++t)
    loggers.emplace_back([&] {
      for (int i = 0; i < perThread; ++i) logger.info("from a thread");
    });
  for (auto& thread : loggers) thread.join();
  replacer.join();

  EXPECT_EQ(delivered->load(), threads * perThread);
  ASSERT_EQ(tokens.size(), static_cast<std::size_t>(replacements));
  for (const auto& token : tokens) EXPECT_TRUE(token.expired());
}

}  // namespace
