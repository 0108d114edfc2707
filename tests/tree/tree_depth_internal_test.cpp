// Names at and past the limits of length and depth, and branches as deep as
// the limit walked on a small thread stack: the settings push, the sink
// walks and the destruction of a branch must not recurse once per level.
#include <gtest/gtest.h>

#include <spdlog/sinks/null_sink.h>

#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "common/Exceptions.h"
#include "common/Limits.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

// "a/a/.../a" with the given number of components.
std::string deepName(std::size_t components) {
  std::string name = "a";
  for (std::size_t i = 1; i < components; ++i) name += "/a";
  return name;
}

// A name whose fully qualified form ("/" + name) is exactly that long.
std::string longName(std::size_t fullLength) { return std::string(fullLength - 1, 'n'); }

struct LimitCase {
  const char* what;
  std::string name;
  const char* refusal;  // part of the message, or null when accepted
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.what; }

class NameLimit : public ::testing::TestWithParam<LimitCase> {};

// Every name-based operation agrees; a refusal makes no node on the way.
TEST_P(NameLimit, IsKeptByEveryNameBasedOperation) {
  const LimitCase& c = GetParam();
  const std::function<LoggerNode::Ptr()> operations[] = {
      [&] { return getOrCreateLogger(c.name); },
      [&] { return createLogger(c.name); },
      [&] { return findLogger(c.name); },
  };
  for (const auto& operation : operations) {
    if (c.refusal == nullptr) {
      EXPECT_NO_THROW(operation());
      continue;
    }
    try {
      operation();
      ADD_FAILURE() << "accepted";
    } catch (const InvalidNameException& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
    EXPECT_EQ(getRootLogger()->getSubLogger(c.name.substr(0, 1)), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameLimit,
    ::testing::Values(LimitCase{"LengthAtTheLimit", longName(maxNameLength), nullptr},
                      LimitCase{"LengthPastTheLimit", longName(maxNameLength + 1), "limit of 4096 bytes"},
                      LimitCase{"DepthAtTheLimit", deepName(maxNameDepth), nullptr},
                      LimitCase{"DepthPastTheLimit", deepName(maxNameDepth + 1), "limit of 1024 components"},
                      LimitCase{"ManyComponents", deepName(100000), "limit of"},
                      LimitCase{"TenMegabytesOfSlashA", deepName(5u << 20), "limit of"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(NameLimit, SubLoggersKeepTheLimitsOfTheFullName) {
  const auto parent = getOrCreateLogger("p");  // "/p": 2 bytes, 1 component
  const std::string fits(maxNameLength - 3, 'c');
  EXPECT_EQ(parent->getOrCreateSubLogger(fits)->fullyQualifiedName().size(), maxNameLength);
  EXPECT_THROW(parent->createSubLogger(fits + "c"), InvalidNameException);
  EXPECT_THROW(parent->getOrCreateSubLogger(fits + "c"), InvalidNameException);

  LoggerNode::Ptr node = getOrCreateLogger(deepName(maxNameDepth));
  try {
    node->createSubLogger("x");
    ADD_FAILURE() << "accepted";
  } catch (const InvalidNameException& e) {
    EXPECT_NE(std::string(e.what()).find("limit of 1024 components"), std::string::npos) << e.what();
  }
}

// The own name is the end of the fully qualified name, not a copy: memory
// grows with the depth, not with its square.
TEST(NameLimit, TheOwnNameIsPartOfTheFullName) {
  const auto node = getOrCreateLogger("stage/motor");
  const std::string_view full = node->fullyQualifiedName();
  EXPECT_EQ(node->name(), "motor");
  EXPECT_EQ(node->name().data(), full.data() + full.size() - 5);
  EXPECT_EQ(node->name().data()[node->name().size()], '\0');
}

// Runs work on a thread with a stack of the given size and waits for it.
void runOnSmallStack(std::size_t stackBytes, const std::function<void()>& work) {
#ifdef _WIN32
  HANDLE thread = CreateThread(
      nullptr, stackBytes,
      [](LPVOID w) -> DWORD {
        (*static_cast<const std::function<void()>*>(w))();
        return 0;
      },
      const_cast<std::function<void()>*>(&work), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
#else
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* w) -> void* {
                  (*static_cast<const std::function<void()>*>(w))();
                  return nullptr;
                },
                const_cast<std::function<void()>*>(&work)),
            0);
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
#endif
}

// About 64 bytes of stack per level would already pass this stack at the
// deepest branch the limits allow.
constexpr std::size_t smallStack = 64 * 1024;
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer follows at most 64 locks held by one thread, and a push
// holds the locks of its whole way down, as the recursion did.
constexpr std::size_t branchDepth = 48;
#else
constexpr std::size_t branchDepth = maxNameDepth;
#endif

TEST(DeepBranch, SettingsSinksAndDestructionNeverRecursePerLevel) {
  LoggerNode::Ptr leafSeen;
  std::size_t leafLevelAfterSet = 0, leafLevelAfterClear = 0, sinksAfterAdd = 0, sinksAfterRemove = 0;
  runOnSmallStack(smallStack, [&] {
    const LoggerNode::Ptr root = getRootLogger();
    const std::string name = deepName(branchDepth);
    LoggerNode::Ptr leaf = getOrCreateLogger(name);
    root->setLogLevel(Level::Error, true);
    leafLevelAfterSet = static_cast<std::size_t>(leaf->getLogLevel());
    root->clearLogLevel(true);
    leafLevelAfterClear = static_cast<std::size_t>(leaf->getLogLevel());
    const auto sink = std::make_shared<spdlog::sinks::null_sink_mt>();
    root->addSink(sink);
    sinksAfterAdd = static_cast<std::size_t>(sink.use_count());
    root->removeSink(sink);
    sinksAfterRemove = static_cast<std::size_t>(sink.use_count());
    root->setLogLevel(Level::Info, true);
    // Dropping the only reference to the leaf destroys the whole branch.
    leaf.reset();
    leafSeen = getRootLogger()->getSubLogger("a");
  });
  EXPECT_EQ(leafLevelAfterSet, static_cast<std::size_t>(Level::Error));
  EXPECT_EQ(leafLevelAfterClear, static_cast<std::size_t>(Level::Verbose));
  // One reference here, one in the added sinks and one in the distribution
  // sink of each of the root and its maxNameDepth descendants.
  EXPECT_EQ(sinksAfterAdd, 1 + 2 * (branchDepth + 1));
  EXPECT_EQ(sinksAfterRemove, 1u);
  EXPECT_EQ(leafSeen, nullptr) << "the branch outlived its last reference";
}

}  // namespace
