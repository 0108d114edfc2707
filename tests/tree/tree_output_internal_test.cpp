// What a node writes where: the line format, shared and rotating files, the
// flush rule, added sinks and the level test on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include <spdlog/details/os.h>

#include "outputs/callback/CallbackSink.h"
#include "support/FileLines.h"
#include "support/TempDir.h"
#include "tree/LogLines.h"
#include "tree/LoggerNode.h"
#include "tree/RecordingHooks.h"

using namespace QuorvixLog;
using qxtest::messagesIn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds a sink that writes "logger name: message" into the given vector, so a test sees which
// node logged the record. The sink keeps a reference to the vector, not a copy: declare the vector
// before the nodes that hold the sink, so that it is destroyed after them.
std::shared_ptr<CallbackSink> recordingSink(std::vector<std::string>& into) {
  return std::make_shared<CallbackSink>(
      [&into](const LogEntry& entry) { into.push_back(entry.loggerName + ": " + entry.message); });
}

// Every test starts with the recording hooks, whose header text is empty
// unless the test sets one.
class Output : public ::testing::Test {
 protected:
  // Runs before each test body, so a header text set by one test does not need to be undone for
  // the next.
  void SetUp() override { qxtest::installRecordingHooks(); }
  // Counts how often a header was asked for, which the tests use as the number of times an output
  // file was opened or started anew. The count is read under the recorder's mutex.
  int headerCalls() {
    std::lock_guard<std::mutex> lock(qxtest::recorded().mutex);
    return qxtest::recorded().headerCalls;
  }
  // A member of the fixture, so it outlives the locals of a test body: the node references held
  // there are gone before the directory object is destroyed.
  qxtest::TempDir dir;
};

// The file is set on the root without the recursive flag, and the child without a file of its own
// still writes to it. Both records must therefore be in one file, in the order of the calls.
TEST_F(Output, LineFormatInUtcWithNanosecondsProcessAndThread) {
  const std::string path = dir.file("format.log");
  const auto root = getRootLogger();
  const auto node = getOrCreateLogger("stage/motor");
  root->setOutputFile(path, std::nullopt, false);
  // Together with the time taken after the two calls, this bounds the time stamps the lines may
  // carry.
  const std::time_t before = std::time(nullptr);
  root->logMessage(Level::Warning, "root line");
  node->logMessage(Level::Meta, "motor line");
  const std::time_t after = std::time(nullptr);
  root->clearOutputFile(false);

  const std::string text = qxtest::readFile(path);
  // Group 1 is the padded level, 2 to 7 are the date and time, 8 the nanoseconds, 9 the process
  // id, 10 the thread id, 11 the logger name and 12 the message. The name group may be empty, as
  // it is for the root.
  const std::regex line(
      "\\[(.{8})\\] \\[(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{9})\\] "
      "\\[(\\d+):(\\d+)\\] \\[([^\\]]*)\\] ([^\r\n]*)\r\n");
  std::vector<std::string> levels, names, messages;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    levels.push_back(m[1]);
    names.push_back(m[11]);
    messages.push_back(m[12]);
    std::tm utc{};
    // std::tm counts years from 1900 and months from 0.
    utc.tm_year = std::stoi(m[2]) - 1900;
    utc.tm_mon = std::stoi(m[3]) - 1;
    utc.tm_mday = std::stoi(m[4]);
    utc.tm_hour = std::stoi(m[5]);
    utc.tm_min = std::stoi(m[6]);
    utc.tm_sec = std::stoi(m[7]);
    // mktime reads local time; correct by the offset of gmtime so that the
    // comparison is in UTC whatever the machine's zone.
    std::tm nowUtc = *std::gmtime(&before);
    // Two hours east of UTC, mktime takes the UTC fields for local time and returns 7200 too
    // little, so offset is -7200. The same error is in mktime(&utc), and subtracting the offset
    // adds the 7200 back. Both structures have tm_isdst at 0, so they are shifted alike.
    const std::time_t offset = std::mktime(&nowUtc) - before;
    const std::time_t stamp = std::mktime(&utc) - offset;
    // The second of slack on either side allows for std::time and the clock behind the record not
    // ticking over at the same instant.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, after + 1);
    EXPECT_EQ(std::stoul(m[9]), static_cast<unsigned long>(spdlog::details::os::pid()));
    EXPECT_EQ(std::stoull(m[10]), static_cast<unsigned long long>(spdlog::details::os::thread_id()));
  }
  EXPECT_THAT(levels, ElementsAre("Warning ", "Meta    "));
  EXPECT_THAT(names, ElementsAre("", "/stage/motor"));
  EXPECT_THAT(messages, ElementsAre("root line", "motor line"));
  // Nothing but whole matching lines.
  EXPECT_EQ(std::regex_replace(text, line, ""), "");
}

TEST_F(Output, MessageBytesArePrintedAsTheyAre) {
  const std::string path = dir.file("bytes.log");
  const auto node = getOrCreateLogger("n");
  node->setOutputFile(path, std::nullopt, false);
  // The explicit length keeps the bytes after the embedded NUL; built from the literal alone, the
  // string would end after "a".
  const std::string withNul("a\0b\xff", 4);
  // Holds both fmt placeholders and spdlog pattern flags, so expansion at either stage would
  // change the text.
  node->logMessage(Level::Info, "{} and {0} and %v %P 100%");
  node->logMessage(Level::Info, "");
  node->logMessage(Level::Info, withNul);
  // The Meta record comes last because it flushes: the Info lines before it need not have reached
  // the file on their own.
  node->logMessage(Level::Meta, "{:>10}");
  EXPECT_THAT(messagesIn(path), ElementsAre("{} and {0} and %v %P 100%", "", withNul, "{:>10}"));
}

TEST_F(Output, EveryLevelHasItsEightCharacterName) {
  const std::string path = dir.file("levels.log");
  const auto node = getOrCreateLogger("n");
  // With the inherited Info level, the first three lines would be missing.
  node->setLogLevel(Level::Verbose, false);
  node->setOutputFile(path, std::nullopt, false);
  for (LogLevel level = Level::Verbose; level <= Level::Meta; ++level) node->logMessage(level, "x");
  std::vector<std::string> names;
  // Ten characters are the opening bracket, the eight of the padded name and the closing bracket.
  for (const std::string& l : qxtest::readLines(path)) names.push_back(l.substr(0, 10));
  EXPECT_THAT(names, ElementsAre("[Verbose ]", "[Trace   ]", "[Debug   ]", "[Info    ]", "[Warning ]", "[Error   ]",
                                 "[Critical]", "[Meta    ]"));
}

TEST_F(Output, LevelsOutsideTheMessageLevelsAreNotWritten) {
  std::vector<std::string> received;
  const auto node = getOrCreateLogger("n");
  // A threshold below every level used here, so that -1 passes the comparison with it and can only
  // be dropped for not being a message level.
  node->setLogLevel(-10, false);
  node->addSink(recordingSink(received));
  node->logMessage(8, "eight");
  node->logMessage(-1, "minus one");
  node->logMessage(Level::Off, "off");
  node->logMessage(Level::Verbose, "verbose");
  EXPECT_THAT(received, ElementsAre("/n: verbose"));
}

TEST_F(Output, LevelTestDecidesWhatReachesTheSinks) {
  std::vector<std::string> received;
  const auto node = getOrCreateLogger("n");
  node->addSink(recordingSink(received));
  // No level has been set on the node, so the root's Info applies and drops the Debug record.
  node->logMessage(Level::Debug, "below info");
  node->setLogLevel(Level::Critical, false);
  node->logMessage(Level::Error, "below critical");
  node->logMessage(Level::Meta, "meta passes critical");
  node->setLogLevel(Level::Off, false);
  // Off stops even Meta, which passed the Critical threshold above. The loop also tries 8, one
  // past the last message level.
  for (LogLevel level = 0; level <= 8; ++level) node->logMessage(level, "off");
  EXPECT_THAT(received, ElementsAre("/n: meta passes critical"));
}

// Each record of warning or above is in the file when the call returns,
// with everything logged before it.
TEST_F(Output, WarningsAndWorseReachTheFileAtOnce) {
  const std::string path = dir.file("flush.log");
  const auto node = getOrCreateLogger("n");
  node->setOutputFile(path, std::nullopt, false);
  // Grows by two lines per round and is compared with the whole file while the node still has it
  // open, so a record that is late, lost or written twice shows in the round where it happens.
  std::vector<std::string> expected;
  for (const LogLevel level : {Level::Warning, Level::Error, Level::Critical, Level::Meta}) {
    const std::string before = "info before " + std::to_string(level);
    const std::string urgent = "level " + std::to_string(level);
    node->logMessage(Level::Info, before);
    node->logMessage(level, urgent);
    expected.insert(expected.end(), {before, urgent});
    EXPECT_EQ(messagesIn(path), expected);
  }
}

TEST_F(Output, NodesNamingOneFileShareOneSinkOpenedOnce) {
  // Must be set before the first setOutputFile, since the header is written when the file is
  // opened.
  qxtest::recorded().header = "HEADER\r\n";
  const std::string path = dir.file("shared.log");
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  a->setOutputFile(path, std::nullopt, false);
  b->setOutputFile(path, std::nullopt, false);
  a->setOutputFile(path, std::nullopt, false);  // the file it writes already: not reopened
  a->logMessage(Level::Info, "a1");
  b->logMessage(Level::Info, "b1");
  // Goes through the sink both nodes share, so its flush also brings the earlier Info lines of a
  // and b to the file.
  a->logMessage(Level::Meta, "a2");
  EXPECT_EQ(headerCalls(), 1);
  const auto lines = qxtest::readLines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "HEADER");
  EXPECT_THAT(messagesIn(path), ElementsAre("HEADER", "a1", "b1", "a2"));
}

// Spellings of one file give one sink (no second header); the kinds keep
// sinks of their own over the one writer, and an output file among them
// writes the header when it comes.
TEST_F(Output, SpellingsShareOneSinkKindsShareTheWriter) {
  const std::string path = dir.file("one.log");
  // The same file with an extra "." component: a different string that a comparison of the raw
  // paths would take for a second file.
  const std::string otherSpelling = (dir.path() / "." / "one.log").string();
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  const auto c = getOrCreateLogger("c");
  const auto d = getOrCreateLogger("d");
  a->setOutputFile(path, std::nullopt, false);
  b->setOutputFile(path, Rotation{1 << 20, 3, false}, false);
  c->setOutputFile(otherSpelling, std::nullopt, false);
  d->setImportantFile(path, std::nullopt, false);  // important files get no header
  // One header comes from the plain sink of a and one from the rotating sink of b. The other
  // spelling gives c the sink that a has, and d adds none.
  EXPECT_EQ(headerCalls(), 2);
  for (const auto& node : {a, b, c, d}) node->logMessage(Level::Meta, std::string(node->name()));
  // The order is left open, but the matcher still fails when a record is lost or doubled. The
  // header text is empty here, so it adds no line.
  EXPECT_THAT(messagesIn(path), ::testing::UnorderedElementsAre("a", "b", "c", "d"));
}

TEST_F(Output, RotatingSinkInUseIsReturnedWhateverItsArguments) {
  const std::string path = dir.file("rot.log");
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  a->setOutputFile(path, Rotation{1 << 20, 2, false}, false);
  // Taken at their word, these arguments would rotate at once and then again for each line, as
  // every line is longer than ten bytes. The sink opened for a is in use, so its limit of 1 << 20
  // stays in force and no rot.1.log appears.
  b->setOutputFile(path, Rotation{10, 5, true}, false);
  EXPECT_EQ(headerCalls(), 1);
  for (int i = 0; i < 5; ++i) b->logMessage(Level::Meta, "line that would pass ten bytes");
  EXPECT_FALSE(std::filesystem::exists(dir.file("rot.1.log")));
  EXPECT_EQ(messagesIn(path).size(), 5u);
}

TEST_F(Output, RotationNumbersTheOlderFilesAndKeepsTheMaximum) {
  qxtest::recorded().header = "H\r\n";
  const std::string path = dir.file("app.log");
  const auto node = getOrCreateLogger("r");
  // A line is 62 to 74 bytes (the ids vary in length): two fit in 150, the
  // third rotates.
  node->setOutputFile(path, Rotation{150, 2, false}, false);
  for (int i = 1; i <= 9; ++i) node->logMessage(Level::Meta, "line " + std::to_string(i));
  node->clearOutputFile(false);
  EXPECT_THAT(messagesIn(path), ElementsAre("H", "line 9"));
  EXPECT_THAT(messagesIn(dir.file("app.1.log")), ElementsAre("H", "line 7", "line 8"));
  EXPECT_THAT(messagesIn(dir.file("app.2.log")), ElementsAre("H", "line 5", "line 6"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("app.3.log")));
  EXPECT_EQ(headerCalls(), 5);  // the first open and four rotations
}

TEST_F(Output, RotateOnOpenMovesAnExistingFileAside) {
  const std::string path = dir.file("old.log");
  // Binary mode keeps the line ending as written; in text mode Windows would turn it into "\r\r\n"
  // and the comparison of the moved file would fail.
  std::ofstream(path, std::ios::binary) << "old content\r\n";
  const std::string empty = dir.file("empty.log");
  // Opening the stream is enough to create the file, which stays at zero bytes.
  std::ofstream(empty, std::ios::binary).flush();
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  a->setOutputFile(path, Rotation{1 << 20, 3, true}, false);
  b->setOutputFile(empty, Rotation{1 << 20, 3, true}, false);  // an empty file is not rotated
  a->logMessage(Level::Meta, "new");
  b->logMessage(Level::Meta, "new");
  EXPECT_THAT(messagesIn(path), ElementsAre("new"));
  EXPECT_EQ(qxtest::readFile(dir.file("old.1.log")), "old content\r\n");
  EXPECT_THAT(messagesIn(empty), ElementsAre("new"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty.1.log")));
}

TEST_F(Output, ImportantFileTakesWarningsAndWorseWithoutHeader) {
  // A visible header text, so that one written to an important file would show up among the
  // messages.
  qxtest::recorded().header = "H\r\n";
  const std::string path = dir.file("important.log");
  const std::string rotating = dir.file("important-rot.log");
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("b");
  a->setImportantFile(path, std::nullopt, false);
  b->setImportantFile(rotating, Rotation{1 << 20, 2, false}, false);
  // Opens the node's own level test completely, so that what is missing below was held back by the
  // important file and not by the node.
  a->setLogLevel(Level::Verbose, false);
  b->setLogLevel(Level::Verbose, false);
  for (LogLevel level = Level::Verbose; level <= Level::Meta; ++level) {
    a->logMessage(level, std::to_string(level));
    b->logMessage(level, std::to_string(level));
  }
  // 4 is Warning and 7 is Meta; levels 0 to 3 were logged as well and must not appear.
  EXPECT_THAT(messagesIn(path), ElementsAre("4", "5", "6", "7"));
  EXPECT_THAT(messagesIn(rotating), ElementsAre("4", "5", "6", "7"));
  EXPECT_EQ(headerCalls(), 0);
}

TEST_F(Output, RotatingArgumentsAreRefusedWithSpdlogsTexts) {
  const auto node = getOrCreateLogger("n");
  try {
    // The size limit is tested on an output file and the count limit on an important one, so both
    // setters are shown to refuse bad rotation arguments. 200001 is the first count past the
    // limit.
    node->setOutputFile(dir.file("zero.log"), Rotation{0, 1, false}, false);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "rotating sink constructor: max_size arg cannot be zero");
  }
  try {
    node->setImportantFile(dir.file("many.log"), Rotation{10, 200001, false}, false);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "rotating sink constructor: max_files arg cannot exceed 200000");
  }
}

TEST_F(Output, AddedSinksReachTheLivingSubtreeAndNewChildren) {
  std::vector<std::string> received;
  const auto sink = recordingSink(received);
  const auto a = getOrCreateLogger("a");
  const auto b = getOrCreateLogger("a/b");
  const auto c = getOrCreateLogger("a/b/c");
  b->addSink(sink);  // already listed by b when a adds it: not added twice
  // From here a, b and c each list the sink once. If b or c listed it twice, message "1" would be
  // received twice.
  a->addSink(sink);
  c->logMessage(Level::Info, "1");
  // Removes the sink from b and from c below it but not from a, which is why "2" arrives and the
  // next two messages do not.
  b->removeSink(sink);
  a->logMessage(Level::Info, "2");
  b->logMessage(Level::Info, "lost");
  c->logMessage(Level::Info, "lost");
  // The sink is still listed by a, yet adding it again must go on down to b and c, which lost it;
  // "3" then arrives once.
  a->addSink(sink);
  c->logMessage(Level::Info, "3");
  // The new node takes the added sinks of its parent when it is created. The temporary reference
  // lasts until the record is written.
  getOrCreateLogger("a/new")->logMessage(Level::Info, "4");
  EXPECT_THAT(received, ElementsAre("/a/b/c: 1", "/a: 2", "/a/b/c: 3", "/a/new: 4"));
}

// A record visits a node's sinks in the order they joined: a new node takes
// its parent's added sinks first and its inherited sinks after them, and a
// replaced sink leaves its place and joins at the end.
TEST_F(Output, SinksReceiveRecordsInTheOrderTheyJoinedTheNode) {
  std::vector<std::string> order;
  // The label is captured by value because the parameter is gone once recordAs returns, while
  // order is captured by reference and has to outlive the sinks.
  auto recordAs = [&order](std::string label) {
    return [&order, label](const LogEntry& entry) { order.push_back(label + entry.loggerName); };
  };
  const auto first = std::make_shared<CallbackSink>(recordAs("first"));
  const auto second = std::make_shared<CallbackSink>(recordAs("second"));
  const auto parent = getOrCreateLogger("p");
  parent->setMessageCallback(recordAs("callback1"), false);
  parent->addSink(first);
  // Created after both sinks are on the parent, so its order comes from the rule for new nodes and
  // differs from the parent's: "first", then "callback1".
  const auto child = getOrCreateLogger("p/c");
  parent->logMessage(Level::Info, "x");
  child->logMessage(Level::Info, "x");
  parent->addSink(second);
  // Not recursive, but the child has no callback of its own and follows its parent. Its list goes
  // from first, callback1, second to first, second, callback2.
  parent->setMessageCallback(recordAs("callback2"), false);
  child->logMessage(Level::Info, "x");
  EXPECT_THAT(order, ElementsAre("callback1/p", "first/p",                    // as the parent took them
                                 "first/p/c", "callback1/p/c",                // added sinks first
                                 "first/p/c", "second/p/c", "callback2/p/c"));  // replaced: at the end
}

TEST_F(Output, CallbackSinkKeepsItsOwnFormatter) {
  std::vector<std::string> lines;
  // A sink handed to addSink keeps the formatter it was built with; the node does not put its own
  // line format on it.
  const auto sink = std::make_shared<CallbackSink>(
      [&lines](const LogEntry& entry) { lines.push_back(entry.formattedMessage); });
  std::vector<std::string> callbackLines;
  const auto node = getOrCreateLogger("n");
  node->addSink(sink);
  // The same record also goes through setMessageCallback, whose sink does get the library's
  // format, so one call to logMessage yields both forms for comparison.
  node->setMessageCallback([&callbackLines](const LogEntry& entry) { callbackLines.push_back(entry.formattedMessage); },
                           false);
  node->logMessage(Level::Info, "text");
  // Stops the test here if a line is missing, since the checks below index the vectors.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(callbackLines.size(), 1u);
  // spdlog's default: local time, milliseconds, name, level.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "
                                                    "\\[/n\\] \\[Info    \\] text\r\n")))
      << lines[0];
  // The message callback's sink has the library's line format.
  EXPECT_TRUE(std::regex_match(callbackLines[0], std::regex("\\[Info    \\] \\[[-0-9T:.]{29}\\] \\[\\d+:\\d+\\] "
                                                            "\\[/n\\] text\r\n")))
      << callbackLines[0];
}

}  // namespace
