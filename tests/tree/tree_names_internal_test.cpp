// Names, the tree operations and the created/removed notifications.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "tree/LoggerNode.h"
#include "tree/RecordingHooks.h"

using namespace QuorvixLog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One split case: the raw name and the components expected from it. The expected list may hold
// empty strings, because splitting reports empty components instead of refusing them; the
// operations tested further down do the refusing.
struct SplitCase {
  const char* name;
  std::vector<std::string> components;
};

// gtest prints a failing parameter through this operator; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << '"' << c.name << '"'; }

class SplitLoggerName : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLoggerName, GivesTheComponents) {
  EXPECT_EQ(splitLoggerName(GetParam().name), GetParam().components);
}

// At most one leading and one trailing separator are dropped, and what stands between the rest is
// a component, even when empty. "a//" loses its last slash and gives "a" and "". "//" loses both
// slashes and still gives one empty component, while "/" gives none and so names the root.
INSTANTIATE_TEST_SUITE_P(Cases, SplitLoggerName,
                         ::testing::Values(SplitCase{"", {}}, SplitCase{"/", {}}, SplitCase{"a", {"a"}},
                                           SplitCase{"a/b", {"a", "b"}}, SplitCase{"/a/b", {"a", "b"}},
                                           SplitCase{"a/b/", {"a", "b"}}, SplitCase{"a//b", {"a", "", "b"}},
                                           SplitCase{"a//", {"a", ""}}, SplitCase{"//", {""}},
                                           SplitCase{"///", {"", ""}}, SplitCase{"/a b/\xff", {"a b", "\xff"}}));

// Each operation with a name it refuses, and the message it gives.
struct RefusedCase {
  // Selects the call in ThrowsWithTheMessage. A word that matches none of its branches calls
  // nothing, so the case ends in FAIL.
  const char* operation;
  const char* name;
  const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
  return out << c.operation << " \"" << c.name << '"';
}

class RefusedName : public ::testing::TestWithParam<RefusedCase> {};

// Both exception types lead to the same comparison, so a row fixes the exact text but not which of
// the two types carries it. An exception of another type leaves the body and fails the test.
TEST_P(RefusedName, ThrowsWithTheMessage) {
  const RefusedCase& c = GetParam();
  const std::string operation = c.operation;
  try {
    if (operation == "create") createLogger(c.name);
    if (operation == "getOrCreate") getOrCreateLogger(c.name);
    if (operation == "find") {
      // The reference has to be held in a variable: as a temporary, the node would be gone before
      // findLogger runs, and the lookup would return null instead of throwing.
      const auto existing = getOrCreateLogger("missing");  // so that the walk reaches the empty component
      findLogger(c.name);
    }
    FAIL() << "no exception";
  } catch (const InvalidNameException& e) {
    EXPECT_STREQ(e.what(), c.message);
  } catch (const NameCollisionException& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

// For create, the place of the empty component picks the text: last, as in "a/b//", gives "ends
// with", and in the middle, as in "a//b", gives "consecutive". getOrCreate reports "consecutive"
// even for "a//". A name without components is the root, which exists already.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedName,
    ::testing::Values(
        RefusedCase{"create", "", "Cannot create duplicate root logger"},
        RefusedCase{"create", "/", "Cannot create duplicate root logger"},
        RefusedCase{"create", "a/b//", "The logger name \"a/b//\" ends with a hierarchy separator"},
        RefusedCase{"create", "//", "The logger name \"//\" ends with a hierarchy separator"},
        RefusedCase{"create", "a//b", "The logger name \"a//b\" contains consecutive hierarchy separators"},
        RefusedCase{"getOrCreate", "a//", "The logger name \"a//\" contains consecutive hierarchy separators"},
        RefusedCase{"getOrCreate", "//x", "The logger name \"//x\" contains consecutive hierarchy separators"},
        RefusedCase{"find", "missing//x", "The logger name \"missing//x\" contains consecutive hierarchy separators"}));

TEST(Tree, RootIsFoundByEmptyNameAndSlashAndHasEmptyNames) {
  const auto root = getRootLogger();
  EXPECT_EQ(findLogger(""), root);
  EXPECT_EQ(findLogger("/"), root);
  EXPECT_EQ(getOrCreateLogger("/"), root);
  EXPECT_EQ(root->name(), "");
  EXPECT_EQ(root->fullyQualifiedName(), "");
  // Reads the byte behind an empty view, so the root's name must point at a real terminator and
  // not be a view with a null pointer.
  EXPECT_EQ(root->fullyQualifiedName().data()[0], '\0');
}

TEST(Tree, NamesAndLookup) {
  const auto stage = createLogger("stage");
  const auto motor = createLogger("/stage/motor");
  EXPECT_EQ(stage->name(), "stage");
  EXPECT_EQ(stage->fullyQualifiedName(), "/stage");
  EXPECT_EQ(motor->name(), "motor");
  EXPECT_EQ(motor->fullyQualifiedName(), "/stage/motor");
  // The full name is followed by a terminator, so data() also works as a C string.
  EXPECT_EQ(motor->fullyQualifiedName().data()[motor->fullyQualifiedName().size()], '\0');
  EXPECT_EQ(findLogger("stage/motor"), motor);
  EXPECT_EQ(findLogger("/stage/motor/"), motor);
  EXPECT_EQ(getOrCreateLogger("stage/motor"), motor);
  EXPECT_EQ(stage->getSubLogger("motor"), motor);
  EXPECT_EQ(findLogger("Stage"), nullptr);  // case-sensitive
  EXPECT_NE(getOrCreateLogger("Stage"), stage);
  EXPECT_EQ(stage->livingChildren(), std::vector<LoggerNode::Ptr>{motor});
  EXPECT_EQ(createLogger("a/b/")->fullyQualifiedName(), "/a/b");  // one trailing separator adds nothing
}

// The walk returns null at the first node it lacks and never gets to the empty component. The
// "find" row of RefusedName creates "missing" first and gets the exception for the same name.
TEST(Tree, MissingNodeBeforeAnEmptyComponentIsNotAnError) {
  EXPECT_EQ(findLogger("missing//x"), nullptr);
  EXPECT_EQ(findLogger("missing/x"), nullptr);
}

// createSubLogger takes its argument as one component, slash included. findLogger splits "/p/x/y"
// into three and finds no child "x" under "p", so only getSubLogger with the same undivided text
// reaches the node.
TEST(Tree, SubLoggerComponentsAreNotChecked) {
  const auto p = createLogger("p");
  const auto child = p->createSubLogger("x/y");
  EXPECT_EQ(child->fullyQualifiedName(), "/p/x/y");
  EXPECT_EQ(child->name(), "x/y");
  EXPECT_EQ(findLogger("/p/x/y"), nullptr);
  EXPECT_EQ(p->getSubLogger("x/y"), child);
  EXPECT_EQ(p->getOrCreateSubLogger("")->fullyQualifiedName(), "/p/");
}

TEST(Tree, DuplicateCreationFailsWhileTheNodeLives) {
  auto x = createLogger("x");
  try {
    createLogger("x");
    FAIL();
  } catch (const NameCollisionException& e) {
    EXPECT_STREQ(e.what(), "A logger with the name \"/x\" already exists");
  }
  EXPECT_THROW(getRootLogger()->createSubLogger("x"), NameCollisionException);
  // This level marks the old node. Once its only reference is dropped the name is free, and the
  // Info seen below shows that nothing was carried over.
  x->setLogLevel(Level::Error, false);
  x.reset();
  const auto again = createLogger("x");  // a new node, with none of the old settings
  EXPECT_EQ(again->getLogLevel(), Level::Info);
}

TEST(Tree, NodeWithLivingDescendantStaysFindable) {
  auto a = createLogger("a");
  a->setLogLevel(Level::Debug, false);
  const auto b = createLogger("a/b");
  // The child keeps its parent alive, so the name still leads to the same node; a fresh one would
  // have Info, not Debug.
  a.reset();
  const auto found = findLogger("a");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->getLogLevel(), Level::Debug);
}

TEST(Notifications, ParentBeforeChildOnCreationChildBeforeParentOnRemoval) {
  qxtest::installRecordingHooks();
  auto c = createLogger("a/b/c");
  // Taking the events also empties the record, so the next check sees the removals alone.
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("+/a", "+/a/b", "+/a/b/c"));
  c.reset();
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("-/a/b/c", "-/a/b", "-/a"));
}

TEST(Notifications, FailedCreationLeavesNoNodesBehind) {
  qxtest::installRecordingHooks();
  EXPECT_THROW(createLogger("a/b//"), InvalidNameException);
  // Nodes are made while walking the name, so "a" and "a/b" exist before the last component is
  // refused. The exception then releases them, child first.
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("+/a", "+/a/b", "-/a/b", "-/a"));
  EXPECT_EQ(findLogger("a"), nullptr);
  EXPECT_THROW(createLogger("a//b"), InvalidNameException);
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("+/a", "-/a"));
  EXPECT_THROW(createLogger("a//"), InvalidNameException);  // "ends with" once "a" is made
}

TEST(Notifications, DeadEntryIsReusedByTheNextCreation) {
  qxtest::installRecordingHooks();
  // The returned reference is a temporary, so the node dies at the end of each statement, before
  // the second creation of the same name.
  createLogger("x");
  createLogger("x");
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("+/x", "-/x", "+/x", "-/x"));
  EXPECT_THAT(getRootLogger()->livingChildren(), IsEmpty());
}

// The stored settings run on the new node before anyone hears of it; a
// failure there fails the creation, and a node never announced is never
// reported removed.
TEST(Notifications, StoredSettingsRunBeforeTheCreatedNotification) {
  qxtest::installRecordingHooks();
  // Starts from the installed hooks and replaces one member, so creation and removal are still
  // recorded.
  TreeHooks hooks = treeHooks();
  hooks.applyStoredSettings = [](LoggerNode& node) {
    qxtest::recorded().events.push_back("settings " + std::string(node.fullyQualifiedName()));
    // Throws after the event is recorded: "settings /bad" appears below, with neither "+/bad" nor
    // "-/bad" after it.
    if (node.name() == "bad") throw InvalidNameException("refused");
    node.setLogLevel(Level::Error, false);
  };
  installTreeHooks(hooks);
  const auto good = createLogger("good");
  EXPECT_EQ(good->getLogLevel(), Level::Error);
  EXPECT_THROW(createLogger("bad"), InvalidNameException);
  EXPECT_THAT(qxtest::recorded().take(), ElementsAre("settings /good", "+/good", "settings /bad"));
  EXPECT_EQ(getRootLogger()->getLogLevel(), Level::Info);  // the root gets no stored settings
}

}  // namespace
