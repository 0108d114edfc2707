// The C++ header, used as a client uses it: through QuorvixLog.hpp only.
#include <fmt/format.h>

#include <QuorvixLog.hpp>

#include <gtest/gtest.h>

#include "../support/Json.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

// Exercises the client API under GoogleTest, from names and error reporting through loggers,
// settings, callbacks and configuration files. Records travel from a logging call into a callable
// made by collectInto, store copies them into a Received, and the test reads them back from there.
// Shared-pointer use counts show when the library lets go of a callable. Library state is shared
// by the whole process, so tests that need it initialised open a Session or call init themselves,
// and their loggers must be gone before the matching shut-down.
static_assert(QX_LOG_HAS_FMT && QX_LOG_HAS_EXCEPTIONS, "this client uses every part of the header");

namespace {

namespace fs = std::filesystem;
using qxlog::Level;
using qxlog::Logger;
using qxlog::Recursive;
using qxlog::Status;

// Owns its strings, so a record can still be examined after the callback that delivered it has
// returned.
struct Copy {
  std::string logger;
  Level level;
  std::int64_t time;
  std::uint64_t threadId;
  std::string message;
  std::string formatted;
};

// What callbacks received; shared by the callable copies the library holds.
struct Received {
  // Guards records: store locks it while appending and all locks it while copying.
  std::mutex mutex;
  std::vector<Copy> records;

  // Returns a copy taken under the lock, so callers can iterate without holding it.
  std::vector<Copy> all() {
    std::lock_guard<std::mutex> lock(mutex);
    return records;
  }
  // Must not lock the mutex itself, because all does so and a std::mutex cannot be locked twice by
  // one thread.
  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const Copy& c : all()) texts.push_back(c.message);
    return texts;
  }
};

// The explicit std::string conversions make owned copies of the record's texts. The lock covers
// the append, so callbacks on several threads may share one Received.
void store(Received& received, const qxlog::Record& r) {
  std::lock_guard<std::mutex> lock(received.mutex);
  received.records.push_back({std::string(r.loggerName), r.level, r.time, r.threadId, std::string(r.message),
                              std::string(r.formattedMessage)});
}

// The lambda captures the shared pointer by value, so each living copy of the callable adds one
// owner. With the test's own pointer and one copy in the library, use_count is 2.
std::function<void(const qxlog::Record&)> collectInto(std::shared_ptr<Received> received) {
  return [received](const qxlog::Record& r) { store(*received, r); };
}

// Reads in binary mode, so line endings arrive untranslated. A file that cannot be opened gives an
// empty string, which makes a later search for expected text fail.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts a clock reading into the name so that runs do not share a directory, and clears a leftover
// of the same name before creating it. The caller removes the directory when done.
fs::path freshDirectory(const std::string& name) {
  const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path dir = fs::temp_directory_path() / ("qxlog-cpp-" + name + "-" + std::to_string(unique));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A value whose formatting is counted, to see whether fmt ran at all.
std::atomic<int> formatCalls{0};
// Carries no data: its formatter writes a fixed word, and what matters is the counter that it
// raises.
struct Counted {};

}  // namespace

// The unnamed namespace is closed around this specialization because a specialization has to be
// declared in a namespace that encloses the template's own. Parsing of the format spec is
// inherited from the string_view formatter.
template <>
struct fmt::formatter<Counted> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const Counted&, Context& context) const {
    // Counts before writing, so a single "{}" with a Counted argument raises formatCalls by
    // exactly one.
    ++formatCalls;
    return fmt::formatter<std::string_view>::format("counted", context);
  }
};

namespace {

TEST(Library, VersionOptionNamesAndLevelNames) {
  const qxlog::Version v = qxlog::libraryVersion();
  EXPECT_EQ(v.major, 2u);
  EXPECT_EQ(v.minor, 9u);
  EXPECT_EQ(v.patch, 0u);

  const std::vector<std::string_view> options = qxlog::validOptions();
  ASSERT_EQ(options.size(), 13u);
  EXPECT_EQ(options.front(), "log-auto-config-file");
  EXPECT_EQ(options.back(), "log-syslog");

  // Parsing ignores the case here and accepts aliases: "important" gives Warning and "all" gives
  // Verbose. An unknown word gives nullopt and not a default level.
  EXPECT_EQ(qxlog::levelFromString("WARNING"), Level::Warning);
  EXPECT_EQ(qxlog::levelFromString("important"), Level::Warning);
  EXPECT_EQ(qxlog::levelFromString("all"), Level::Verbose);
  EXPECT_EQ(qxlog::levelFromString("loud"), std::nullopt);
  EXPECT_EQ(qxlog::levelToString(Level::Meta), "meta");
  EXPECT_EQ(qxlog::levelToString(Level::Off), "off");
  // A value outside the enumeration has no name, so callers have to test the optional before
  // dereferencing it.
  EXPECT_EQ(qxlog::levelToString(static_cast<Level>(42)), std::nullopt);
}

TEST(Library, SessionInitialisesAndShutsDown) {
  {
    qxlog::Session session("log-level /session debug");
    EXPECT_TRUE(session);
    qxlog::Session nested("");  // initialisations nest
    // The logger is a temporary that dies at the end of this statement. A handle still held when
    // the sessions close would make the shut-down be refused.
    EXPECT_EQ(Logger::getOrCreate("session").level(), Level::Debug);
  }
  // Both sessions counted down: one more shut-down has nothing to match.
  Status status;
  qxlog::deinit(status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_NOT_INITIALIZED);

  // The same bad configuration goes through both constructors: one throws, the other leaves a
  // Session that tests false and puts the code into the Status.
  EXPECT_THROW(qxlog::Session("log-level /x loud"), qxlog::Error);
  Status failed;
  qxlog::Session refused("log-level /x loud", failed);
  EXPECT_FALSE(refused);
  EXPECT_EQ(failed.code(), QX_LOG_RESULT_INVALID_CONFIGURATION);
}

// Each failure, in both forms: the same code and the library's own message.
TEST(Errors, ThrowingAndStatusFormsCarryCodeAndMessage) {
  qxlog::Session session("");
  // Pairs the two forms of one failing call with the code and text that both must give.
  struct Case {
    const char* what;
    std::function<void()> throwing;
    std::function<void(Status&)> reporting;
    int code;
    std::string message;
  };
  // The code depends on the kind of mistake: an unknown level word is an invalid configuration,
  // while a bad boolean gives the general error code. The texts are compared in full, so a change
  // of wording in the library shows up here.
  const std::vector<Case> cases = {
      {"invalid name", [] { Logger::create("a//b"); }, [](Status& s) { Logger::create("a//b", s); },
       QX_LOG_RESULT_INVALID_NAME, "The logger name \"a//b\" contains consecutive hierarchy separators"},
      {"root again", [] { Logger::create("/"); }, [](Status& s) { Logger::create("/", s); },
       QX_LOG_RESULT_NAME_COLLISION, "Cannot create duplicate root logger"},
      {"bad level word", [] { qxlog::configure("log-level /a loud"); },
       [](Status& s) { qxlog::configure("log-level /a loud", s); }, QX_LOG_RESULT_INVALID_CONFIGURATION,
       "Invalid argument 'loud' for log-level option. Available log levels: off, critical, error, warning, info, "
       "debug, trace, verbose, all"},
      {"bad boolean", [] { qxlog::configure("log-enforce-init maybe"); },
       [](Status& s) { qxlog::configure("log-enforce-init maybe", s); }, QX_LOG_RESULT_ERROR,
       "Invalid boolean literal"},
      {"missing file", [] { qxlog::configureFromFile("no-such.cfg"); },
       [](Status& s) { qxlog::configureFromFile("no-such.cfg", qxlog::Optional::No, s); },
       QX_LOG_RESULT_INVALID_CONFIGURATION, "Log configuration file \"no-such.cfg\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.throwing();
      // Reached only when the call returned normally, since a throw jumps straight to the handler.
      ADD_FAILURE() << "no exception";
    } catch (const qxlog::Error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    Status status;
    c.reporting(status);
    EXPECT_FALSE(status);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(status.message(), c.message);
    // Read directly after the Status form failed, before another library call could replace the
    // stored text.
    EXPECT_EQ(qxlog::lastErrorMessage(), c.message);
  }
  // A successful call leaves the Status without text, even though the loop above has just produced
  // several failures.
  Status fine;
  qxlog::configure("log-level /a info", fine);
  EXPECT_TRUE(fine.ok());
  EXPECT_EQ(fine.message(), "");
}

// Codes for which the library stores no message must not come with the text
// of an older failure.
TEST(Errors, CodesWithoutAMessageDoNotRepeatAnOlderText) {
  // Uses plain init so that the test can call deinit itself while a logger is still held.
  qxlog::init();
  Logger held = Logger::getOrCreate("held");
  Status older;
  // Fails on purpose to leave an older message in the library. The refused deinit below must then
  // describe its own cause and not repeat the text about the name.
  Logger::create("a//b", older);
  ASSERT_EQ(older.code(), QX_LOG_RESULT_INVALID_NAME);

  Status status;
  qxlog::deinit(status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_LOGGERS_STILL_ACTIVE);
  EXPECT_NE(status.message(), older.message());
  EXPECT_NE(status.message().find("still held"), std::string::npos);

  // log hands back its result code directly, so no exception is expected here even though no
  // Status is passed.
  EXPECT_EQ(held.log(Level::Off, "not a record level"), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);

  // An empty Logger: every call fails with code 10 and a message; logging
  // and shouldLog quietly do nothing.
  Logger empty;
  try {
    empty.setLevel(Level::Debug);
    ADD_FAILURE() << "no exception";
  } catch (const qxlog::Error& e) {
    EXPECT_EQ(e.code(), QX_LOG_RESULT_INVALID_ARGUMENT);
    EXPECT_STRNE(e.what(), "");
  }
  // log reports the empty handle through its return value, while info has no result and drops the
  // text.
  EXPECT_EQ(empty.log(Level::Info, "nothing"), QX_LOG_RESULT_INVALID_ARGUMENT);
  empty.info("nothing");
  EXPECT_FALSE(empty.shouldLog(Level::Critical));

  // With the held logger released, the init at the top can be matched by a successful deinit.
  held.reset();
  EXPECT_NO_THROW(qxlog::deinit());
}

// Follows the reference count of a logger through copies, moves and raw handles. The removal
// callback shows the moment at which the last reference goes.
TEST(Loggers, HandlesAreSharedAndReleasedWhenTheLastOwnerDies) {
  qxlog::init();
  std::vector<std::string> removed;
  // The first argument would report creations and is null here; the second reports removals. The
  // callable refers to removed, which is declared earlier and so outlives the subscription.
  qxlog::Subscription subscription =
      qxlog::Subscription::subscribe(nullptr, [&removed](std::string_view name) { removed.emplace_back(name); });
  {
    Logger a = Logger::getOrCreate("h/one");
    Logger b = Logger::getOrCreate("/h/one");
    EXPECT_EQ(a.get(), b.get());  // one counted handle per logger
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_TRUE(removed.empty());  // b still counts one reference

    // A move transfers the reference without releasing it, so b becomes empty and no removal is
    // reported.
    Logger moved = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_TRUE(moved);
    EXPECT_TRUE(removed.empty());
  }
  // Asking for "h/one" also created the parent "/h". When the last handle dies the child is
  // removed first, then the parent that nothing else keeps alive.
  EXPECT_EQ(removed, (std::vector<std::string>{"/h/one", "/h"}));
  EXPECT_FALSE(Logger::find("h/one"));

  Logger target = Logger::getOrCreate("m1");
  target = Logger::getOrCreate("m2");  // move assignment releases m1
  EXPECT_EQ(removed.back(), "/m1");
  // release gives up ownership without freeing, so raw has to be adopted again or its reference
  // would stay counted and block deinit.
  QX_LOG_Logger* raw = target.release();
  EXPECT_FALSE(target);
  Logger adopted(raw);  // adopting again: still freed exactly once
  // Assigning an empty Logger drops the adopted reference, which removes m2.
  adopted = Logger();
  EXPECT_EQ(removed.back(), "/m2");

  subscription.reset();
  EXPECT_NO_THROW(qxlog::deinit());  // no handle was left behind
}

TEST(Loggers, NamesSubLoggersAndCreatorsWithOptions) {
  qxlog::Session session("");
  Logger parent = Logger::create("parent");
  // A sub-logger name is not split at "/", unlike a path given to getOrCreate. "x/y" below
  // "parent" is therefore one logger and not a chain of two.
  Logger child = parent.createSubLogger("x/y");  // one component, "/" included
  EXPECT_EQ(child.name(), "x/y");
  EXPECT_EQ(child.fullyQualifiedName(), "/parent/x/y");
  // Both lookups must use the same unsplit name, and they return the handle that child already
  // holds.
  EXPECT_EQ(parent.getOrCreateSubLogger("x/y").get(), child.get());
  EXPECT_EQ(parent.findSubLogger("x/y").get(), child.get());
  EXPECT_FALSE(parent.findSubLogger("none"));
  try {
    parent.createSubLogger("x/y");
    ADD_FAILURE() << "no exception";
  } catch (const qxlog::Error& e) {
    EXPECT_EQ(e.code(), QX_LOG_RESULT_NAME_COLLISION);
  }

  Logger root = Logger::root();
  EXPECT_EQ(root.name(), "");
  EXPECT_EQ(root.fullyQualifiedName(), "");

  EXPECT_EQ(parent.createSubLoggerWithOptions("opt", "log-level debug").level(), Level::Debug);
  // A newline separates two options. The first applies to the new logger itself, the second to
  // "sub" relative to it.
  EXPECT_EQ(Logger::createWithOptions("withopt", "log-level error\nlog-level sub critical").level(), Level::Error);
  // The "withopt" handle from the previous statement is already gone, yet its sub-logger setting
  // still applies when "sub" is created.
  EXPECT_EQ(Logger::getOrCreate("withopt/sub").level(), Level::Critical);
  // The logger "parent" exists already, so this shows that options also take effect on a logger
  // that is found and not created.
  EXPECT_EQ(Logger::getOrCreateWithOptions("parent", "log-level trace").level(), Level::Trace);

  Status status;
  Logger none = Logger::createWithOptions("never", "log-level loud", status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_INVALID_CONFIGURATION);
  EXPECT_FALSE(none);
  // Bad options must not leave a half-made logger in the tree under the requested name.
  EXPECT_FALSE(Logger::find("never"));
}

TEST(Logging, LevelMethodsPlainTextFormattingAndRecordFields) {
  qxlog::Session session("");
  Logger logger = Logger::create("fmt");
  // Lowers the threshold to the bottom so that the calls of all seven levels are delivered.
  logger.setLevel(Level::Verbose);
  auto received = std::make_shared<Received>();
  qxlog::Sink sink = qxlog::Sink::create(collectInto(received));
  logger.addSink(sink);

  // The position in this table is also the number that the method logs. The check below rebuilds
  // each text from level name and index, for example "info 3", so reordering rows means
  // renumbering them.
  const std::vector<std::pair<Level, std::function<void()>>> methods = {
      {Level::Verbose, [&] { logger.verbose("verbose {}", 0); }},
      {Level::Trace, [&] { logger.trace("trace {}", 1); }},
      {Level::Debug, [&] { logger.debug("debug {}", 2); }},
      {Level::Info, [&] { logger.info("info {}", 3); }},
      {Level::Warning, [&] { logger.warning("warning {}", 4); }},
      {Level::Error, [&] { logger.error("error {}", 5); }},
      {Level::Critical, [&] { logger.critical("critical {}", 6); }},
  };
  for (const auto& [level, method] : methods) method();
  // Taken just before the record whose time is compared with it further down.
  const auto before = std::chrono::system_clock::now();
  logger.info("x = {}, {}", 42, "two");
  logger.warning("braces {} stay without arguments");
  // The view covers three characters of a longer literal, so "abc" shows that the length is
  // respected and nothing is read up to the terminator.
  logger.info(std::string_view("abcdef", 3));
  EXPECT_EQ(logger.log(Level::Meta, "meta {}", "formatted"), QX_LOG_RESULT_OK);
  EXPECT_EQ(logger.log(Level::Off, "no record"), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);

  const std::vector<Copy> records = received->all();
  // Seven level methods plus four more texts give 11 records. The call with Level::Off is refused
  // and adds none.
  ASSERT_EQ(records.size(), methods.size() + 4);
  for (std::size_t i = 0; i < methods.size(); ++i) {
    EXPECT_EQ(records[i].level, methods[i].first);
    EXPECT_EQ(records[i].message, std::string(*qxlog::levelToString(methods[i].first)) + " " + std::to_string(i));
  }
  const Copy& formatted = records[methods.size()];
  EXPECT_EQ(formatted.message, "x = 42, two");
  EXPECT_EQ(formatted.logger, "/fmt");
  EXPECT_NE(formatted.threadId, 0u);
  // Rebuilds a Record from the copy to reach timePoint. Its two text members are left empty
  // because the conversion is all that is tested.
  const qxlog::Record view{formatted.logger, formatted.level, formatted.time, formatted.threadId, "", ""};
  // The wide tolerance leaves room for a slow machine while still catching a wrong unit or epoch.
  EXPECT_LT(std::chrono::abs(view.timePoint() - before), std::chrono::seconds(60));
  EXPECT_NE(formatted.formatted.find("] [/fmt] "), std::string::npos);
  EXPECT_EQ(formatted.formatted.substr(formatted.formatted.size() - 2), "\r\n");
  EXPECT_EQ(records[methods.size() + 1].message, "braces {} stay without arguments");
  EXPECT_EQ(records[methods.size() + 2].message, "abc");
  EXPECT_EQ(records[methods.size() + 3].message, "meta formatted");
  EXPECT_EQ(records[methods.size() + 3].level, Level::Meta);
}

// A NUL inside a message reaches the callable with every byte after it.
TEST(Logging, RecordsCarryAMessageWithANulWhole) {
  qxlog::Session session("");
  Logger logger = Logger::create("nul");
  auto received = std::make_shared<Received>();
  logger.setMessageCallback(collectInto(received));
  // The explicit length is needed because a constructor without it would stop at the NUL: 6
  // characters, the NUL and 5 more make 12.
  const std::string text("before\0after", 12);
  logger.info(std::string_view(text));
  const std::vector<Copy> records = received->all();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, text);
  // Guards the subtraction in the next check, which would wrap around if the formatted text were
  // shorter than the message and its "\r\n".
  ASSERT_GE(records[0].formatted.size(), text.size() + 2);
  EXPECT_EQ(records[0].formatted.substr(records[0].formatted.size() - text.size() - 2), text + "\r\n");
}

// Shows through formatCalls that arguments are not formatted for records below the threshold. The
// counter is not reset here, so it relies on no other test formatting a Counted.
TEST(Logging, FormattingRunsOnlyWhenTheRecordWouldPass) {
  qxlog::Session session("");
  Logger logger = Logger::create("threshold");
  logger.setLevel(Level::Warning);
  auto received = std::make_shared<Received>();
  logger.setMessageCallback(collectInto(received));

  EXPECT_FALSE(logger.shouldLog(Level::Info));
  EXPECT_TRUE(logger.shouldLog(Level::Error));
  logger.debug("{}", Counted{});
  logger.info("{}", Counted{});
  // log with an explicit level has to apply the same test before formatting as the named methods
  // do.
  logger.log(Level::Trace, "{}", Counted{});
  EXPECT_EQ(formatCalls.load(), 0);
  logger.warning("{}", Counted{});
  EXPECT_EQ(formatCalls.load(), 1);
  EXPECT_EQ(received->messages(), std::vector<std::string>{"counted"});

  // A format string that does not fit its arguments is logged as it is.
  logger.error("{} and {}", 1);
  const std::vector<std::string> messages = received->messages();
  ASSERT_EQ(messages.size(), 2u);
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the raw format string. What follows the prefix is fmt's wording and is left open.
  EXPECT_EQ(messages[1].rfind("{} and {} [format error: ", 0), 0u) << messages[1];
}

TEST(Logging, MacrosRecordTheCallersSourceAndFieldsAfterTheLevelTest) {
  qxlog::Session session("");
  Logger logger = Logger::create("macros");
  // The JSON layout exposes file, function and fields as separate members, which the checks below
  // read from the formatted text.
  logger.setFormat(qxlog::Format::Json);
  EXPECT_EQ(logger.format(), qxlog::Format::Json);
  logger.setLevel(Level::Info);
  auto received = std::make_shared<Received>();
  logger.setMessageCallback(collectInto(received));

  int evaluated = 0;
  const auto counted = [&evaluated] { return ++evaluated; };
  // counted appears once in the fields and once in the arguments, so a macro that evaluated either
  // before the level test would raise evaluated above 0.
  QX_LOG_DEBUG(logger, qxlog::Fields{{"n", counted()}}, "job {} skipped", counted());
  EXPECT_EQ(evaluated, 0) << "nothing is evaluated below the threshold";
  // This has to stay directly above the info macro, with the warning macro directly below that
  // one. Anything inserted between them shifts the source positions that the checks expect.
  const int line = __LINE__ + 1;
  QX_LOG_INFO(logger, qxlog::Fields{{"job", 7}, {"ms", 12.5}, {"ok", true}, {"who", "ann"}}, "job {} done", 7);
  QX_LOG_WARNING(logger, "plain");

  const std::vector<Copy> records = received->all();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "job 7 done");
  const auto parsed = qxtest::JsonReader::parse(records[0].formatted);
  ASSERT_TRUE(parsed) << records[0].formatted;
  EXPECT_EQ(parsed->member("file")->string(), __FILE__);
  EXPECT_EQ(parsed->member("line")->number(), line);
  // GoogleTest puts the body of a TEST into a method called TestBody, which is what the macro sees
  // as the current function.
  EXPECT_EQ(parsed->member("function")->string(), "TestBody");
  std::vector<std::pair<std::string, std::string>> fields;
  for (const auto& [key, value] : parsed->member("fields")->object()) fields.emplace_back(key, value.string());
  // Values of every type are read back as strings and in the order given, so the double 12.5
  // becomes "12.5" and true becomes "true".
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                        {"job", "7"}, {"ms", "12.5"}, {"ok", "true"}, {"who", "ann"}}));
  const auto plain = qxtest::JsonReader::parse(records[1].formatted);
  ASSERT_TRUE(plain) << records[1].formatted;
  EXPECT_EQ(plain->member("line")->number(), line + 1);
  // A record without fields leaves the member out altogether and does not write an empty object.
  EXPECT_EQ(plain->member("fields"), nullptr);

  // Number fields read back as the same number.
  EXPECT_EQ(qxlog::Field("x", 0.1).value(), "0.1");
  EXPECT_EQ(qxlog::Field("x", -3).value(), "-3");
  // The largest 64-bit unsigned value would turn negative or lose digits if it passed through a
  // signed or floating-point type.
  EXPECT_EQ(qxlog::Field("x", 18446744073709551615ull).value(), "18446744073709551615");
}

TEST(Settings, LevelsInheritAndClear) {
  qxlog::Session session("");
  Logger parent = Logger::create("inherit");
  Logger child = parent.createSubLogger("child");
  parent.setLevel(Level::Error);
  // The child has no level of its own yet, so it reports that of its parent.
  EXPECT_EQ(child.level(), Level::Error);
  child.setLevel(Level::Debug);
  parent.setLevel(Level::Info);
  EXPECT_EQ(child.level(), Level::Debug);  // own value kept
  parent.setLevel(Level::Warning, Recursive::Yes);
  EXPECT_EQ(child.level(), Level::Warning);  // own value removed
  child.setLevel(Level::Trace);
  // Clearing removes the child's own Trace, and the parent's Warning shows through again.
  child.clearLevel();
  EXPECT_EQ(child.level(), Level::Warning);
  parent.clearLevel(Recursive::Yes);
  EXPECT_EQ(child.level(), Level::Verbose);  // no ancestor has an own level (the root only starts at info)

  // These calls have no getter to compare with, so the test only requires that they do not throw,
  // in the boolean as well as the enumeration form.
  parent.setConsoleOutput(false, Recursive::Yes);
  parent.clearConsoleOutput();
  parent.setConsoleOutput(qxlog::ConsoleOutput::Split, Recursive::Yes);
  parent.setConsoleColor(qxlog::ConsoleColor::Off);
  parent.clearConsoleColor(Recursive::Yes);
  // A value outside the enumeration reaches the library, which refuses it.
  EXPECT_THROW(parent.setConsoleColor(static_cast<qxlog::ConsoleColor>(9)), qxlog::Error);
  EXPECT_THROW(parent.setConsoleOutput(static_cast<qxlog::ConsoleOutput>(-1)), qxlog::Error);
  parent.setConsoleOutput(qxlog::ConsoleOutput::Off);
}

// Checks which records reach which file. Files are read back after being cleared from the logger,
// since their contents may not be on disk before that.
TEST(Settings, OutputFilesImportantFilesAndRotation) {
  qxlog::Session session("");
  const fs::path dir = freshDirectory("files");
  Logger logger = Logger::create("files");
  logger.setLevel(Level::Verbose);

  logger.setOutputFile((dir / "plain.log").string());
  logger.setImportantOutputFile((dir / "important.log").string());
  logger.info("ordinary line");
  // A warning goes to both files, while the info line before it reaches the ordinary file alone.
  logger.warning("important line");
  logger.clearOutputFile();  // closes (and flushes) the files no logger uses any more
  logger.clearImportantOutputFile();
  logger.info("after clearing");

  const std::string plain = readFile(dir / "plain.log");
  const std::string important = readFile(dir / "important.log");
  EXPECT_NE(plain.find("ordinary line"), std::string::npos);
  EXPECT_NE(plain.find("important line"), std::string::npos);
  EXPECT_EQ(plain.find("after clearing"), std::string::npos);
  EXPECT_NE(important.find("important line"), std::string::npos);
  EXPECT_EQ(important.find("ordinary line"), std::string::npos);

  // The first number is the size limit and the second bounds the rotated files. Twenty texts of at
  // least 42 characters make over 800 bytes, more than two files of 300 can hold, so older content
  // has to be dropped and no "rotating.3.log" may appear.
  logger.setRotatingOutputFile((dir / "rotating.log").string(), qxlog::Rotation{300, 2, false});
  for (int i = 0; i < 20; ++i) logger.info("a line long enough to fill the file soon {}", i);
  logger.clearOutputFile();
  EXPECT_TRUE(fs::exists(dir / "rotating.1.log"));
  EXPECT_FALSE(fs::exists(dir / "rotating.3.log"));

  logger.setImportantRotatingOutputFile((dir / "important-rotating.log").string(), qxlog::Rotation{});
  logger.error("kept");
  logger.clearImportantOutputFile();
  EXPECT_NE(readFile(dir / "important-rotating.log").find("kept"), std::string::npos);

  try {
    // A size limit of 0 is refused with the underlying sink's own message passed through
    // unchanged.
    logger.setRotatingOutputFile((dir / "zero.log").string(), qxlog::Rotation{0, 3, false});
    ADD_FAILURE() << "no exception";
  } catch (const qxlog::Error& e) {
    EXPECT_EQ(e.code(), QX_LOG_RESULT_ERROR);
    EXPECT_STREQ(e.what(), "rotating sink constructor: max_size arg cannot be zero");
  }
  // The loggers' files were cleared above, so the directory is not removed while they are in use.
  fs::remove_all(dir);
}

// The callable of a message callback is copied once into the library and
// destroyed exactly once: on replacement before the call returns, and with
// the last logger that uses it.
TEST(Callbacks, MessageCallbackCallableIsDestroyedExactlyOnce) {
  qxlog::Session session("");
  auto first = std::make_shared<Received>();
  auto second = std::make_shared<Received>();
  {
    Logger logger = Logger::create("cb");
    Logger child = logger.createSubLogger("child");
    logger.setMessageCallback([first](const qxlog::Record& r) { store(*first, r); });
    EXPECT_EQ(first.use_count(), 2);  // this test's copy and the library's
    // The child has no callback of its own and uses the parent's, but the record carries the
    // child's name.
    child.info("from the child");
    ASSERT_EQ(first->messages(), std::vector<std::string>{"from the child"});
    EXPECT_EQ(first->records[0].logger, "/cb/child");

    logger.setMessageCallback(collectInto(second));
    EXPECT_EQ(first.use_count(), 1);  // the replaced callable is gone already
    EXPECT_EQ(second.use_count(), 2);
    logger.disableMessageCallback();
    EXPECT_EQ(second.use_count(), 1);
    // With the callback disabled on the parent the child inherits nothing. If this text did
    // arrive, the comparison of second's messages below would fail.
    child.info("to nobody");

    // A move-only callable is moved into the library.
    logger.setMessageCallback([owned = std::make_unique<int>(7)](const qxlog::Record&) { EXPECT_EQ(*owned, 7); });
    logger.info("to the move-only callable");
    // Puts the collecting callable back on the parent, so the child's throwing callback has
    // something to hide and later to uncover.
    logger.setMessageCallback(collectInto(second));
    child.setMessageCallback([](const qxlog::Record&) { throw std::runtime_error("thrown in a callback"); });
    // The exception must not travel through the library to the caller, and the call still counts
    // as a success.
    EXPECT_EQ(child.log(Level::Info, "a throwing callback is contained"), QX_LOG_RESULT_OK);
    child.clearMessageCallback();  // inherits the parent's again
    child.info("back to the parent's");
    // A single message proves that neither the throwing callback's record nor the earlier texts
    // reached second.
    EXPECT_EQ(second->messages(), std::vector<std::string>{"back to the parent's"});
    EXPECT_EQ(second.use_count(), 2);
  }
  EXPECT_EQ(second.use_count(), 1);  // the loggers died, and with them the callback
}

TEST(Callbacks, SinkOutlivesItsHandleAndDiesWithItsLastLogger) {
  qxlog::Session session("");
  auto received = std::make_shared<Received>();
  {
    Logger logger = Logger::create("sinks");
    qxlog::Sink sink = qxlog::Sink::create(collectInto(received));
    logger.addSink(sink);
    qxlog::Sink moved = std::move(sink);
    EXPECT_FALSE(sink);
    // release empties moved without freeing the handle, and adopted becomes its owner, so exactly
    // one object still frees it.
    qxlog::Sink adopted(moved.release());  // taking the handle over again
    EXPECT_FALSE(moved);
    moved = std::move(adopted);
    moved.reset();  // the handle goes; the logger still holds the sink
    // One owner is the test and the other is the callable inside the sink, which the logger now
    // keeps alive on its own.
    EXPECT_EQ(received.use_count(), 2);
    logger.info("still delivered");
    EXPECT_EQ(received->messages(), std::vector<std::string>{"still delivered"});
    // The default layout of a callback sink: "[date time.ms] [name] [level] text".
    EXPECT_NE(received->all()[0].formatted.find("] [/sinks] ["), std::string::npos);
  }
  // The logger was the sink's last holder, so its end destroyed the callable as well.
  EXPECT_EQ(received.use_count(), 1);

  auto other = std::make_shared<Received>();
  // Declared outside the inner scope so that the logger is still alive when the count is checked.
  // The drop to 1 then comes from removeSink and the end of the handle, not from the logger's
  // death.
  Logger logger = Logger::create("sinks2");
  {
    qxlog::Sink sink = qxlog::Sink::create(collectInto(other));
    logger.addSink(sink);
    logger.removeSink(sink);
  }
  EXPECT_EQ(other.use_count(), 1);
  logger.info("not delivered");
  EXPECT_TRUE(other->all().empty());
}

// When the library refuses a registration before it takes the callable, the
// header destroys it; when it takes it, the library does. Either way once.
TEST(Callbacks, RefusedRegistrationsDestroyTheCallableOnce) {
  qxlog::Session session("");
  auto token = std::make_shared<int>(0);
  std::vector<int> codes;
  // The final true asks for loggers that already exist to be reported during subscribe. That runs
  // the callback at once, with the root, before the function returns.
  qxlog::Subscription subscription = qxlog::Subscription::subscribe(
      [&](std::string_view) {
        Status status;
        // Library calls are refused inside a tree change callback, so this creation fails. The
        // callable's copy of token must be gone once the attempt is over.
        qxlog::Sink sink = qxlog::Sink::create([token](const qxlog::Record&) {}, status);
        codes.push_back(status.code());
      },
      nullptr, true);
  ASSERT_EQ(codes.size(), 1u);  // the root, reported at once
  EXPECT_EQ(codes[0], QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
  EXPECT_EQ(token.use_count(), 1);

  Status status;
  // An empty Logger has nothing to register with, so the callable is refused and the count returns
  // to 1.
  Logger().setMessageCallback([token](const qxlog::Record&) {}, Recursive::No, status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(token.use_count(), 1);

  // Empty callables are "no callback", as null C callbacks are.
  qxlog::Sink none = qxlog::Sink::create(std::function<void(const qxlog::Record&)>(), status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(status.message(), "A callback sink needs a callback, and the callable is empty");
  EXPECT_FALSE(none);
  // A null function pointer is recognised as an empty callable too, not just an empty
  // std::function.
  void (*nullFunction)(const qxlog::Record&) = nullptr;
  qxlog::Sink::create(nullFunction, status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_INVALID_ARGUMENT);
  auto received = std::make_shared<Received>();
  Logger parent = Logger::create("empty-callable");
  Logger child = parent.createSubLogger("child");
  parent.setMessageCallback(collectInto(received));
  // Setting an empty callable is not the same as clearing: the child keeps a setting of its own
  // that says "nobody" and stops inheriting from the parent.
  child.setMessageCallback(std::function<void(const qxlog::Record&)>());  // overrides the inherited one
  child.info("to nobody");
  parent.info("to the parent's callback");
  EXPECT_EQ(received->messages(), std::vector<std::string>{"to the parent's callback"});
}

// Opens no Session on purpose, since the missing initialisation is what is being tested.
TEST(Callbacks, EnforcedInitialisationRefusesAndDestroysTheCallable) {
  // The option is given without a value, which turns it on. Configuring is possible before init,
  // while creating the sink below is not.
  qxlog::configure("log-enforce-init");
  auto token = std::make_shared<int>(0);
  Status status;
  qxlog::Sink sink = qxlog::Sink::create([token](const qxlog::Record&) {}, status);
  EXPECT_EQ(status.code(), QX_LOG_RESULT_NOT_INITIALIZED);
  EXPECT_EQ(status.message(), "Call QX_LOG_Init() before accessing loggers.");
  EXPECT_FALSE(sink);
  EXPECT_EQ(token.use_count(), 1);
}

TEST(Subscriptions, ReportCreationAndRemovalAndRefuseGuardedCalls) {
  qxlog::Session session("");
  std::vector<std::string> events;
  // Overwritten by each creation event. The Status form keeps the refusal from being thrown out of
  // the callback.
  Status inside;
  qxlog::Subscription subscription = qxlog::Subscription::subscribe(
      [&](std::string_view name) {
        events.push_back("+" + std::string(name));
        Logger::find("anything", inside);
      },
      [&](std::string_view name) { events.push_back("-" + std::string(name)); }, true);
  EXPECT_NE(subscription.id(), 0u);
  EXPECT_EQ(events, std::vector<std::string>{"+"});  // the root, with its empty name
  EXPECT_EQ(inside.code(), QX_LOG_RESULT_CALLED_FROM_TREE_CHANGE_CALLBACK);
  EXPECT_EQ(inside.message(), "Attempted to call a QuorvixLog function from inside a tree change callback");

  Logger::getOrCreate("s/t");
  // The handle is a temporary, so creation and removal both happen in this one statement. Parents
  // are created before their children and removed after them.
  EXPECT_EQ(events, (std::vector<std::string>{"+", "+/s", "+/s/t", "-/s/t", "-/s"}));

  qxlog::Subscription moved = std::move(subscription);
  EXPECT_FALSE(subscription);
  moved.reset();
  Logger::getOrCreate("after");
  // The count stays at 5 because the moved-to object owned the subscription and its reset ended
  // the reports.
  EXPECT_EQ(events.size(), 5u);
}

// Checks that names and metadata are written into the log as records of level Meta, and under
// which logger each one appears.
TEST(Metadata, DisplayNamesUserMetadataAndThreadNamesAreLogged) {
  qxlog::Session session("");
  auto received = std::make_shared<Received>();
  Logger root = Logger::root();
  qxlog::Sink sink = qxlog::Sink::create(collectInto(received));
  root.addSink(sink);  // the whole tree delivers to it
  Logger logger = Logger::create("meta");

  logger.setDisplayName("Motor");
  logger.setUserMetadata("mode", "3");
  qxlog::setCurrentThreadName("main");
  qxlog::setThreadName(42, "worker");
  qxlog::clearThreadName(42);
  qxlog::clearCurrentThreadName();

  const std::vector<Copy> records = received->all();
  // Four calls set something and two clear something. The clearing calls produce no record.
  ASSERT_EQ(records.size(), 4u);
  for (const Copy& c : records) EXPECT_EQ(c.level, Level::Meta);
  EXPECT_EQ(records[0].message, "QuorvixLog.LoggerDisplayName:Motor");
  EXPECT_EQ(records[0].logger, "/meta");
  EXPECT_EQ(records[1].message, "mode:3");
  // The current thread's id is not known beforehand, so it is taken from the record, whose text
  // must name the same thread.
  EXPECT_EQ(records[2].message, "QuorvixLog.ThreadName:" + std::to_string(records[2].threadId) + ":main");
  // Thread names belong to no single logger and are reported by the root, whose name is empty.
  EXPECT_EQ(records[2].logger, "");
  EXPECT_EQ(records[3].message, "QuorvixLog.ThreadName:42:worker");
}

TEST(Configuration, TextsFilesAndTheFirstValueWins) {
  qxlog::Session session("");
  // Given before the logger exists, so the level is kept and applied when "cfg/a" is created.
  qxlog::configure("log-level /cfg/a debug");
  Logger a = Logger::create("cfg/a");
  EXPECT_EQ(a.level(), Level::Debug);
  qxlog::configure("log-level /cfg/a error");
  EXPECT_EQ(a.level(), Level::Debug);  // the first configured value stays

  const fs::path dir = freshDirectory("config");
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before configureFromFile opens it.
  std::ofstream(dir / "b.cfg") << "log-level /cfg/b warning\n";
  qxlog::configureFromFile((dir / "b.cfg").string());
  EXPECT_EQ(Logger::create("cfg/b").level(), Level::Warning);
  // Optional::Yes accepts a file that is not there. With Optional::No the same situation is an
  // invalid configuration, as the error cases above show.
  EXPECT_NO_THROW(qxlog::configureFromFile((dir / "missing.cfg").string(), qxlog::Optional::Yes));
  fs::remove_all(dir);
}

}  // namespace
