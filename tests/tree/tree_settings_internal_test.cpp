// The inherited settings (level, console output, output file, important file,
// message callback): set, clear, recursion, push and what reaches the sinks afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "support/CapturedOutput.h"
#include "support/FileLines.h"
#include "tree/LogLines.h"
#include "support/TempDir.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;
using qxtest::messagesIn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Records the logger name and message of every entry a callback receives.
struct Received {
  std::vector<std::string> entries;  // "<logger>: <message>"
  // The lambda keeps a raw pointer to this object, so a Received must stay in place and outlive
  // each logger that holds its callback. The tests declare it before their node handles: locals go
  // in reverse order, so the handles are let go first.
  MessageCallback callback() {
    return [this](const LogEntry& entry) { entries.push_back(entry.loggerName + ": " + entry.message); };
  }
};

// Counts how often it was released: a callback that owns one lives exactly as
// long as the sink that holds it.
struct ReleaseCounter {
  int released = 0;
  MessageCallback callbackOwningToken() {
    // The custom deleter runs once, when the last copy of the callback is gone. Copies of one
    // callback share a token and count as a single release, while a second call of this method
    // makes an independent token that counts separately.
    auto token = std::shared_ptr<int>(new int(0), [this](int* p) {
      ++released;
      delete p;
    });
    // The token has to be captured by name: the body never uses it, so a default capture would
    // leave it out and the count would rise as soon as this method returned.
    return [token](const LogEntry&) {};
  }
};

// Console lines end in CR LF on every system; CapturedOutput gives back the
// bytes as written.
bool matches(const std::string& text, const std::string& pattern) {
  // regex_match must cover the whole text, so a missing, repeated, extra or reordered line fails
  // the match, not just a wrong one.
  return std::regex_match(text, std::regex(pattern));
}

TEST(LogLevel, NewTreeReportsInfoEverywhere) {
  const auto b = getOrCreateLogger("a/b");
  EXPECT_EQ(getRootLogger()->getLogLevel(), Level::Info);
  // Only "/a/b" is held by the test. The lookup result is used unchecked, so the node in between
  // must have been created along with its child and still be there.
  EXPECT_EQ(findLogger("a")->getLogLevel(), Level::Info);
  EXPECT_EQ(b->getLogLevel(), Level::Info);
}

TEST(LogLevel, OwnLevelStopsAPushAndClearFallsBackToTheNearestOwnLevel) {
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");
  const auto c = getOrCreateLogger("a/b/c");
  const auto d = getOrCreateLogger("a/d");
  // The own level goes on "/a/b" before "/a" changes, so the change has to stop at a node that
  // already has its own value. "/a/b/c" has none and shows that the stop also covers what lies
  // below.
  b->setLogLevel(Level::Error, false);
  a->setLogLevel(Level::Debug, false);
  EXPECT_EQ(a->getLogLevel(), Level::Debug);
  EXPECT_EQ(d->getLogLevel(), Level::Debug);
  EXPECT_EQ(b->getLogLevel(), Level::Error);
  EXPECT_EQ(c->getLogLevel(), Level::Error);

  // No own level above "/a": a clear gives verbose, not the root's 3.
  a->clearLogLevel(false);
  EXPECT_EQ(a->getLogLevel(), Level::Verbose);
  EXPECT_EQ(d->getLogLevel(), Level::Verbose);
  EXPECT_EQ(c->getLogLevel(), Level::Error);

  getRootLogger()->setLogLevel(Level::Warning, false);
  // With Warning now set on the root, "/a" gets Debug and loses it again, so the Warning expected
  // next comes from the clear looking upwards and not merely from the root's earlier push.
  a->setLogLevel(Level::Debug, false);
  a->clearLogLevel(false);
  EXPECT_EQ(a->getLogLevel(), Level::Warning);
  EXPECT_EQ(d->getLogLevel(), Level::Warning);
  EXPECT_EQ(b->getLogLevel(), Level::Error);
}

TEST(LogLevel, ClearOnARootWithoutOwnLevelGivesVerbose) {
  const auto child = getOrCreateLogger("child");
  // The Info a new root reports does not count as an own level: clearing it gives verbose instead
  // of Info again, and the child has to follow.
  getRootLogger()->clearLogLevel(false);
  EXPECT_EQ(getRootLogger()->getLogLevel(), Level::Verbose);
  EXPECT_EQ(child->getLogLevel(), Level::Verbose);
  EXPECT_TRUE(child->shouldLog(Level::Verbose));
}

TEST(LogLevel, RecursiveSetRemovesOwnLevelsOfTheSubtree) {
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");
  const auto c = getOrCreateLogger("a/b/c");
  a->setLogLevel(Level::Warning, false);
  b->setLogLevel(Level::Error, false);
  c->setLogLevel(Level::Debug, false);
  a->setLogLevel(Level::Warning, true);  // same value on "/a": forced all the same
  EXPECT_EQ(b->getLogLevel(), Level::Warning);
  EXPECT_EQ(c->getLogLevel(), Level::Warning);
  // Without own levels left below, a change of "/a" now reaches all of them.
  a->setLogLevel(Level::Critical, false);
  // Had the recursive set only copied Warning into each node as an own level, "/a/b/c" would still
  // report Warning here.
  EXPECT_EQ(c->getLogLevel(), Level::Critical);
  // A recursive clear likewise: the subtree follows the root again.
  b->setLogLevel(Level::Debug, false);
  a->clearLogLevel(true);
  EXPECT_EQ(a->getLogLevel(), Level::Verbose);  // no own level above: not the root's 3
  EXPECT_EQ(b->getLogLevel(), Level::Verbose);
  EXPECT_EQ(c->getLogLevel(), Level::Verbose);
}

TEST(LogLevel, ThresholdDecidesShouldLogAndAnyNumberIsAccepted) {
  const auto node = getOrCreateLogger("n");
  EXPECT_FALSE(node->shouldLog(Level::Debug));
  EXPECT_TRUE(node->shouldLog(Level::Info));
  EXPECT_TRUE(node->shouldLog(Level::Meta));
  node->setLogLevel(Level::Off, false);
  // A message passes when its level is at least the node's. Off lies above all of 0 to 8, so none
  // of them passes.
  for (LogLevel level = 0; level <= 8; ++level) EXPECT_FALSE(node->shouldLog(level)) << level;
  // Levels are plain numbers and are not clamped: with a threshold of -5, a message at -5 passes
  // and one at -6 does not.
  node->setLogLevel(-5, false);
  EXPECT_EQ(node->getLogLevel(), -5);
  EXPECT_TRUE(node->shouldLog(-5));
  EXPECT_FALSE(node->shouldLog(-6));
}

TEST(LogLevel, ChildTakesItsParentsCurrentLevel) {
  const auto a = getOrCreateLogger("a");
  a->setLogLevel(Level::Error, false);
  // "/a/b" and "/a/b/c" are both made by this call, after the level was set, so Error must be
  // taken over at creation; no push could have delivered it.
  EXPECT_EQ(getOrCreateLogger("a/b/c")->getLogLevel(), Level::Error);
}

TEST(MessageCallback, InheritedCallbackSeesTheDescendantsName) {
  Received received;
  const auto a = getOrCreateLogger("a");
  a->setMessageCallback(received.callback(), false);
  // Created after the callback was set, so the node must pick it up at creation. The entry carries
  // the name of the node that logged, not of "/a", where the callback was set.
  const auto b = getOrCreateLogger("a/b");
  b->logMessage(Level::Info, "from b");
  getRootLogger()->logMessage(Level::Info, "from root");  // the root does not inherit from "/a"
  EXPECT_THAT(received.entries, ElementsAre("/a/b: from b"));
}

TEST(MessageCallback, EmptyCallbackOverridesAndClearRestores) {
  Received received;
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");
  const auto c = getOrCreateLogger("a/b/c");
  a->setMessageCallback(received.callback(), false);
  // An empty callback is an own value meaning "none", unlike a clear, which removes the own value.
  // It hides the callback of "/a" from "/a/b" and "/a/b/c", so "1" and "2" are lost and only "3"
  // arrives.
  b->setMessageCallback(MessageCallback(), false);
  b->logMessage(Level::Info, "1");
  c->logMessage(Level::Info, "2");
  b->clearMessageCallback(false);
  c->logMessage(Level::Info, "3");
  EXPECT_THAT(received.entries, ElementsAre("/a/b/c: 3"));
}

TEST(MessageCallback, ReplacedCallbackIsReleasedBeforeTheSetterReturns) {
  ReleaseCounter first;
  ReleaseCounter second;
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");  // inherits the first, and must let go of it too
  a->setMessageCallback(first.callbackOwningToken(), false);
  a->setMessageCallback(second.callbackOwningToken(), false);
  // Checked right after the setter, with no logging in between, so the release cannot be put off
  // until the next record.
  EXPECT_EQ(first.released, 1);
  EXPECT_EQ(second.released, 0);
  b->setMessageCallback(first.callbackOwningToken(), false);  // b's own; a's stays
  b->clearMessageCallback(false);
  // The second token from the same counter takes it from 1 to 2. The other counter stays at 0
  // because "/a" still holds its callback.
  EXPECT_EQ(first.released, 2);
  EXPECT_EQ(second.released, 0);
  // By now "/a/b" inherits this callback again, so the count reaches 1 only if the clear makes
  // both nodes let go.
  a->clearMessageCallback(false);
  EXPECT_EQ(second.released, 1);
}

TEST(MessageCallback, RecursiveSetReplacesTheChildrensOwnCallbacks) {
  ReleaseCounter childOwn;
  Received parents;
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");
  b->setMessageCallback(childOwn.callbackOwningToken(), false);
  a->setMessageCallback(parents.callback(), false);
  b->logMessage(Level::Info, "kept own");
  // The callback does the same as the one already set on "/a"; what changes is that "/a/b" loses
  // its own. "kept own" went to that one, so the parent's list holds a single entry.
  a->setMessageCallback(parents.callback(), true);
  EXPECT_EQ(childOwn.released, 1);
  b->logMessage(Level::Info, "now parent's");
  EXPECT_THAT(parents.entries, ElementsAre("/a/b: now parent's"));
}

TEST(ConsoleOutput, EnabledTwiceWritesEachRecordOnce) {
  const auto node = getOrCreateLogger("c");
  node->setConsoleOutputEnabled(true, false);
  node->setConsoleOutputEnabled(true, false);
  getOrCreateLogger("c/d")->setConsoleOutputEnabled(true, false);  // own value equal to the inherited one
  // Captured after the console sinks exist: they write to the streams as they
  // are at each record.
  qxtest::CapturedOutput capturedOut(stdout);
  qxtest::CapturedOutput capturedErr(stderr);
  node->logMessage(Level::Info, "info line");
  node->logMessage(Level::Warning, "warning line");
  getOrCreateLogger("c/d")->logMessage(Level::Info, "child line");
  const std::string err = capturedErr.bytes();
  const std::string out = capturedOut.bytes();
  // The wildcard stands for the parts that vary between runs and cannot cross a line end, so each
  // record needs a line of its own. A doubled sink would add a line and fail the match.
  EXPECT_TRUE(matches(out,
                      "\\[Info    \\] [^\r\n]* \\[/c\\] info line\r\n"
                      "\\[Warning \\] [^\r\n]* \\[/c\\] warning line\r\n"
                      "\\[Info    \\] [^\r\n]* \\[/c/d\\] child line\r\n"))
      << out;
  // The warning is expected on both streams, the info lines on stdout alone.
  EXPECT_TRUE(matches(err, "\\[Warning \\] [^\r\n]* \\[/c\\] warning line\r\n")) << err;
}

TEST(ConsoleOutput, ClearBringsBackTheInheritedSwitch) {
  const auto parent = getOrCreateLogger("p");
  const auto child = getOrCreateLogger("p/c");
  parent->setConsoleOutputEnabled(true, false);
  child->setConsoleOutputEnabled(false, false);
  qxtest::CapturedOutput capturedOut(stdout);
  child->logMessage(Level::Info, "silent");
  child->clearConsoleOutputEnabled(false);
  child->logMessage(Level::Info, "heard");
  // After its clear the child has no own switch left, so turning the parent off silences it. Of
  // the three records only the middle one may appear.
  parent->setConsoleOutputEnabled(false, true);
  child->logMessage(Level::Info, "silent again");
  const std::string out = capturedOut.bytes();
  EXPECT_TRUE(matches(out, "\\[Info    \\] [^\r\n]* \\[/p/c\\] heard\r\n")) << out;
}

// Split and the colour choice are inherited and cleared like the switch; a
// colour change swaps the sinks of a node whose console is on, and one made
// while the console is off holds when it is switched on. "on" colours also
// into the capture's file, which shows which choice reached a node.
TEST(ConsoleOutput, SplitAndColourAreInheritedOverriddenAndCleared) {
  const auto parent = getOrCreateLogger("p");
  const auto child = getOrCreateLogger("p/c");
  const auto grandchild = getOrCreateLogger("p/c/g");
  parent->setConsoleColor(ConsoleColor::On, false);
  parent->setConsoleOutput(ConsoleOutput::Split, false);
  // This overrides the colour alone. The grandchild takes Off from the child but still Split from
  // the parent, so each setting is looked up separately.
  child->setConsoleColor(ConsoleColor::Off, false);
  qxtest::CapturedOutput capturedOut(stdout);
  qxtest::CapturedOutput capturedErr(stderr);
  grandchild->logMessage(Level::Info, "plain info");
  grandchild->logMessage(Level::Error, "plain error");
  // The parent's On applies again while the console stays enabled, so the sinks in use must
  // change.
  child->clearConsoleColor(false);
  grandchild->logMessage(Level::Info, "coloured info");
  // Both sends the warning to stdout and stderr, whereas Split above put the info on stdout and
  // the error on stderr only.
  parent->setConsoleOutput(ConsoleOutput::Both, true);  // recursive: no own values below
  grandchild->logMessage(Level::Warning, "twice");
  child->setConsoleOutputEnabled(false, false);
  grandchild->logMessage(Level::Info, "silent");
  child->clearConsoleOutputEnabled(false);
  // The captured stream is a file and not a terminal, so Auto must leave out the colour codes.
  parent->setConsoleColor(ConsoleColor::Auto, true);
  grandchild->logMessage(Level::Info, "auto into a file");
  const std::string err = capturedErr.bytes();
  const std::string out = capturedOut.bytes();
  // Colour wraps only the level word: the reset code comes before the padding, which keeps the
  // columns aligned on a terminal. The record logged while the child was switched off must be
  // missing.
  EXPECT_TRUE(matches(out,
                      "\\[Info    \\] [^\r\n]* \\[/p/c/g\\] plain info\r\n"
                      "\\[\x1b\\[32mInfo\x1b\\[0m    \\] [^\r\n]* \\[/p/c/g\\] coloured info\r\n"
                      "\\[\x1b\\[1;33mWarning\x1b\\[0m \\] [^\r\n]* \\[/p/c/g\\] twice\r\n"
                      "\\[Info    \\] [^\r\n]* \\[/p/c/g\\] auto into a file\r\n"))
      << out;
  EXPECT_TRUE(matches(err,
                      "\\[Error   \\] [^\r\n]* \\[/p/c/g\\] plain error\r\n"
                      "\\[\x1b\\[1;33mWarning\x1b\\[0m \\] [^\r\n]* \\[/p/c/g\\] twice\r\n"))
      << err;
}

// Members are initialised in the order they are declared, so dir must stay ahead of the file names
// built from it. They are destroyed in reverse, so the node handles are let go before the
// directory object. The handles also keep the three nodes, and their settings, alive for the whole
// test.
class OutputFileSettings : public ::testing::Test {
 protected:
  qxtest::TempDir dir;
  std::string parentFile = dir.file("parent.log");
  std::string otherFile = dir.file("other.log");
  LoggerNode::Ptr parent = getOrCreateLogger("p");
  LoggerNode::Ptr child = getOrCreateLogger("p/c");
  LoggerNode::Ptr grandchild = getOrCreateLogger("p/c/g");
};

TEST_F(OutputFileSettings, EmptyNameStopsTheInheritedFileAndClearBringsItBack) {
  parent->setOutputFile(parentFile, std::nullopt, false);
  // The empty name is an own value that also cuts off the grandchild. Clearing it, and not setting
  // the parent again, is what brings the file back.
  child->setOutputFile("", std::nullopt, false);
  child->logMessage(Level::Meta, "lost 1");
  grandchild->logMessage(Level::Meta, "lost 2");
  child->clearOutputFile(false);
  grandchild->logMessage(Level::Meta, "kept");
  EXPECT_THAT(messagesIn(parentFile), ElementsAre("kept"));
}

TEST_F(OutputFileSettings, RecursiveSetReachesChildrenWithOwnFiles) {
  child->setOutputFile(otherFile, std::nullopt, false);
  parent->setOutputFile(parentFile, std::nullopt, false);
  grandchild->logMessage(Level::Meta, "to other");
  // The parent already has this file, so the set must do its work below: it drops the child's own
  // file, and the grandchild moves along with it.
  parent->setOutputFile(parentFile, std::nullopt, true);
  grandchild->logMessage(Level::Meta, "to parent");
  EXPECT_THAT(messagesIn(otherFile), ElementsAre("to other"));
  EXPECT_THAT(messagesIn(parentFile), ElementsAre("to parent"));
}

TEST_F(OutputFileSettings, RecursiveClearLeavesTheSubtreeWithoutFiles) {
  parent->setOutputFile(parentFile, std::nullopt, false);
  child->setOutputFile(otherFile, std::nullopt, false);
  // Both own files go at once. If only the parent's were cleared, the child would still write to
  // its own file; if the child's went first and the parent's stayed, it would fall back to that
  // one.
  parent->clearOutputFile(true);
  child->logMessage(Level::Meta, "nowhere");
  parent->logMessage(Level::Meta, "nowhere either");
  EXPECT_THAT(messagesIn(otherFile), IsEmpty());
  EXPECT_THAT(messagesIn(parentFile), IsEmpty());
}

TEST_F(OutputFileSettings, ImportantFileFollowsTheSameInheritance) {
  parent->setImportantFile(parentFile, std::nullopt, false);
  child->setImportantFile("", std::nullopt, false);
  // An Error would be important enough for the file, so its absence shows the empty name at work
  // and not the threshold.
  grandchild->logMessage(Level::Error, "dropped");
  // Info passes the node's default level, so what keeps this record out is the important file's
  // own limit. The Warning further down does get in.
  parent->logMessage(Level::Info, "below the threshold");
  parent->logMessage(Level::Meta, "important");
  child->clearImportantFile(false);
  grandchild->logMessage(Level::Warning, "inherited again");
  grandchild->logMessage(Level::Meta, "flushed");
  EXPECT_THAT(messagesIn(parentFile), ElementsAre("important", "inherited again", "flushed"));
}

TEST_F(OutputFileSettings, NodeOnADroppedNameReopensTheFileForAppending) {
  parent->setOutputFile(parentFile, std::nullopt, false);
  parent->logMessage(Level::Meta, "first");
  parent->clearOutputFile(false);
  // The clear took the file away from the only node using it, so this set has to open it anew.
  // Opening it with truncation would lose "first".
  child->setOutputFile(parentFile, std::nullopt, false);
  child->logMessage(Level::Meta, "second");
  EXPECT_THAT(messagesIn(parentFile), ElementsAre("first", "second"));
}

}  // namespace
