// The option language: what option texts put into a run, and how they fail.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "config/OptionParser.h"
#include "config/WholeNumber.h"
#include "common/Exceptions.h"

using namespace QuorvixLog;
using namespace std::string_literals;

namespace {

// Runs option texts through parseOptions and compares the outcome with two tables, one of texts
// that succeed and one of texts that fail. The describe overloads build on each other, from
// rotation to record to whole run, and turn the result into a map of strings, so a record or field
// too many shows up as plainly as a wrong value. Every row gets a fresh ConfigurationRun, since
// names and records last from one parse to the next. The later tests call the path, boolean and
// number helpers directly, for edge cases that would be clumsy as option lines.
std::string describe(const Rotation& r) {
  return std::to_string(r.maxSize) + "/" + std::to_string(r.maxFiles) + "/" + (r.rotateOnOpen ? "on-open" : "plain");
}

// A record as one line of text, so that tables can state expected contents.
std::string describe(const LoggerOptions& record) {
  // Only fields that are set add text, so "console=0" (switched off) differs from no console entry
  // at all. Each piece starts with a space: level 2 with a file gives " level=2 file=x.log".
  std::string text;
  if (record.level) text += " level=" + std::to_string(*record.level);
  if (record.consoleOutput) text += " console=" + std::to_string(static_cast<int>(*record.consoleOutput));
  if (record.consoleColor) text += " color=" + std::string(consoleColorWord(*record.consoleColor));
  if (record.outputFilename) text += " file=" + *record.outputFilename;
  if (record.outputRotation) text += " rotation=" + describe(*record.outputRotation);
  if (record.importantFilename) text += " important=" + *record.importantFilename;
  if (record.importantRotation) text += " important-rotation=" + describe(*record.importantRotation);
  // None of the option texts here sets a callback, and no expected string holds this word, so a
  // callback that appears in a record fails its row.
  if (record.messageCallback) text += " unexpected-field";
  // Drops the leading space. The empty case needs its own branch, because substr(1) on an empty
  // string throws std::out_of_range.
  return text.empty() ? text : text.substr(1);
}

std::map<std::string, std::string> describe(const ConfigurationRun& run) {
  std::map<std::string, std::string> records;
  // A record with no field set still gets an entry, with an empty string, so a logger path created
  // by mistake is noticed as well.
  for (const auto& [path, record] : run.records) records[path] = describe(record);
  return records;
}

// One text with the state of the run before and after it. The two flags default to what an
// untouched run holds, so only rows about those options spell them out.
struct ParseCase {
  std::string text;
  // Put into run.currentName before parsing, with or without a leading slash.
  std::string initialName;
  std::map<std::string, std::string> records;
  // Compared as stored. The name a parse starts with gets its leading slash ("dev" becomes
  // "/dev"), while one set by log-name during the parse stays as written ("other").
  std::string currentName;
  bool enforceInit = false;
  bool autoConfigFile = true;
};

// Level words match in any case, option names only in lower case. In "log-file rotate x.log" the
// first word is a logger, as a file name must come before the keyword. Rotation without numbers
// means 1048576 bytes and 5 files, and a later log-file line without rotation changes the name but
// keeps the rotation. "-1k" wraps to 4294967295 before the unit applies: 4294967295 * 1024 =
// 4398046510080. In "10MBs" the suffix is no unit, which leaves 10. The row with a NUL needs the s
// suffix to keep the text behind it.
const ParseCase parseCases[] = {
    {"", "/", {}, "/"},
    {"\n\n  \t\r\n \r\n\t", "dev", {}, "/dev"},
    {"", "", {}, "/"},
    {"log-level debug", "/dev", {{"/dev", "level=2"}}, "/dev"},
    {"log-level net debug", "/dev", {{"/dev/net", "level=2"}}, "/dev"},
    {"log-level /net debug", "/dev", {{"/net", "level=2"}}, "/dev"},
    {"log-level   /a    info  ", "/", {{"/a", "level=3"}}, "/"},
    {"log-level\t/a info", "/", {}, "/"},
    {"log-level /a DEBUG\r\nLOG-LEVEL /b debug", "/", {{"/a", "level=2"}}, "/"},
    {"log-level /a meta\nlog-level /b important\nlog-level /c all\nlog-level /d off",
     "/",
     {{"/a", "level=7"}, {"/b", "level=4"}, {"/c", "level=0"}, {"/d", "level=2147483647"}},
     "/"},
    {"log-level /a info\nlog-level /a error", "/", {{"/a", "level=5"}}, "/"},
    {"log-level debug", "/", {{"/", "level=2"}}, "/"},
    {"# log-level debug\nlog-levels debug", "/", {}, "/"},
    {"log-console /a on\nlog-console /b 1\nlog-console off\nlog-console /c false",
     "/x",
     {{"/a", "console=1"}, {"/b", "console=1"}, {"/x", "console=0"}, {"/c", "console=0"}},
     "/x"},
    // split and log-console-color (extensions): values of their own, the same
    // logger forms; a later line of the run wins.
    {"log-console /a split\nlog-console split\nlog-console /b on\nlog-console /b split",
     "/x",
     {{"/a", "console=2"}, {"/x", "console=2"}, {"/b", "console=2"}},
     "/x"},
    {"log-console-color /a auto\nlog-console-color on\nlog-console-color /b off\nlog-console /b split",
     "/x",
     {{"/a", "color=auto"}, {"/x", "color=on"}, {"/b", "console=2 color=off"}},
     "/x"},
    {"log-file rotate x.log", "/dev", {{"/dev/rotate", "file=x.log"}}, "/dev"},
    {"log-file x.log rotate", "/dev", {{"/dev", "file=x.log rotation=1048576/5/plain"}}, "/dev"},
    {"log-file x.log", "/", {{"/", "file=x.log"}}, "/"},
    {"log-file /a x.log rotate-on-open", "/", {{"/a", "file=x.log rotation=1048576/5/on-open"}}, "/"},
    {"log-file x.log rotate-on-open 200 3", "/", {{"/", "file=x.log rotation=200/3/on-open"}}, "/"},
    // Sizes take binary units (an extension); counts do not, and other text after the
    // digits is still ignored.
    {"log-file /a x.log rotate 10k 3", "/", {{"/a", "file=x.log rotation=10240/3/plain"}}, "/"},
    {"log-file /a x.log rotate 10KiB 3k", "/", {{"/a", "file=x.log rotation=10240/3/plain"}}, "/"},
    {"log-file /a x.log rotate 10mb 3", "/", {{"/a", "file=x.log rotation=10485760/3/plain"}}, "/"},
    {"log-file /a x.log rotate 4294967295G 3", "/", {{"/a", "file=x.log rotation=4611686017353646080/3/plain"}}, "/"},
    {"log-file /a x.log rotate 10MBs 3", "/", {{"/a", "file=x.log rotation=10/3/plain"}}, "/"},
    {"log-file /a x.log rotate -1k 3", "/", {{"/a", "file=x.log rotation=4398046510080/3/plain"}}, "/"},
    // log-important-file (an extension): the forms of log-file, its own fields.
    {"log-important-file /a w.log", "/", {{"/a", "important=w.log"}}, "/"},
    {"log-important-file w.log rotate-on-open 1M 2\nlog-file x.log",
     "/dev",
     {{"/dev", "file=x.log important=w.log important-rotation=1048576/2/on-open"}},
     "/dev"},
    {"log-important-file net w.log rotate\nlog-important-file net v.log",
     "/dev",
     {{"/dev/net", "important=v.log important-rotation=1048576/5/plain"}},
     "/dev"},
    {"log-file /a x.log rotate 7 1\nlog-important-file /a x.log",
     "/",
     {{"/a", "file=x.log rotation=7/1/plain important=x.log"}},
     "/"},
    {"log-file /a {EXE_DIR}/logs/x.log", "/", {{"/a", "file={EXE_DIR}/logs/x.log"}}, "/"},
    {"log-file /a x.log rotate -1 +7", "/", {{"/a", "file=x.log rotation=4294967295/7/plain"}}, "/"},
    {"log-file /a x.log rotate 0 300000", "/", {{"/a", "file=x.log rotation=0/300000/plain"}}, "/"},
    {"log-file /a x.log rotate 4294967295 \t12", "/", {{"/a", "file=x.log rotation=4294967295/12/plain"}}, "/"},
    {"log-file /a x.log rotate\nlog-file /a y.log", "/", {{"/a", "file=y.log rotation=1048576/5/plain"}}, "/"},
    {"log-file /a ../logs\\x.log", "/", {{"/a", "file=../logs\\x.log"}}, "/"},
    {"log-name other\nlog-level debug", "/", {{"/other", "level=2"}}, "other"},
    {"log-name other\nlog-level other debug", "/", {{"/other", "level=2"}}, "other"},
    {"log-name other\nlog-level net debug", "/", {{"/other/net", "level=2"}}, "other"},
    {"log-name /a/b\nlog-level c debug", "/", {{"/a/b/c", "level=2"}}, "/a/b"},
    {"log-name  spaced \nlog-level debug", "/", {{"/ spaced", "level=2"}}, " spaced"},
    {"log-name\nlog-level debug\nlog-level x info", "/a", {{"/", "level=2"}, {"/x", "level=3"}}, ""},
    {"log-level a//b info", "/", {{"/a//b", "level=3"}}, "/"},
    {"log-enforce-init", "/", {}, "/", true},
    {"log-enforce-init on\nlog-enforce-init 0\nlog-enforce-init true", "/", {}, "/", true},
    {"log-enforce-init true\nlog-enforce-init off", "/", {}, "/", false},
    {"log-auto-config-file false", "/", {}, "/", false, false},
    {"log-auto-config-file off\nlog-auto-config-file", "/", {}, "/", false, true},
    {"log-level /a info\0log-level /b info"s, "/", {{"/a", "level=3"}}, "/"},
};

TEST(OptionParser, FillsTheRunAsTheTextSays) {
  for (const ParseCase& c : parseCases) {
    // The rows share the same checks, so the text is what identifies a failing one.
    SCOPED_TRACE("text: " + c.text);
    ConfigurationRun run;
    run.currentName = c.initialName;
    parseOptions(run, c.text);
    EXPECT_EQ(describe(run), c.records);
    EXPECT_EQ(run.currentName, c.currentName);
    EXPECT_EQ(run.enforceInit, c.enforceInit);
    EXPECT_EQ(run.autoConfigFile, c.autoConfigFile);
    // No row includes a file, so a path in here would mean that something was read unasked.
    EXPECT_TRUE(run.filesRead.empty());
  }
}

// The first call leaves "dev" as written. The second call adds the slash when it starts, hence
// "/dev" both in the record and in currentName.
TEST(OptionParser, LogNameLastsIntoLaterTextsOfTheSameRun) {
  ConfigurationRun run;
  parseOptions(run, "log-name dev");
  parseOptions(run, "log-level debug");
  EXPECT_EQ(describe(run), (std::map<std::string, std::string>{{"/dev", "level=2"}}));
  EXPECT_EQ(run.currentName, "/dev");
}

// The exception type is part of what callers see: misuse of an option raises
// InvalidConfigurationException, a bad literal for a plain switch std::invalid_argument, and a
// number beyond 32 bits std::out_of_range.
enum class Kind { Configuration, InvalidArgument, OutOfRange };

// The message is compared in full, so a change of wording in the parser needs the same change
// here.
struct ErrorCase {
  std::string text;
  Kind kind;
  std::string message;
};

// The expected texts are spelled out here instead of being taken from the parser, which makes any
// change to a message visible.
const std::string levelUsage = "Usage: 'log-level /path/of/logger info'";
const std::string consoleUsage = "Usage: 'log-console $loggerName [on|off]'";
const std::string colorUsage = "Usage: 'log-console-color $loggerName (auto|on|off)'";
const std::string fileUsage = "Usage: 'log-file [$loggerName] $filename [(rotate|rotate-on-open) [$size $count]]'";
const std::string configFileUsage = "Usage: 'log-config-file $filename [optional]'";
// The list in the message is shorter than what is accepted: "important" and "meta" also work as
// levels, as the table of successful texts shows.
const std::string levelWords = "Available log levels: off, critical, error, warning, info, debug, trace, verbose, all";
// Names log-file, so the log-important-file row with the same mistake has to spell out its own
// text.
const std::string wholeNumbers = "Invalid arguments for log-file option, size and count must be whole numbers";
const std::string importantUsage =
    "Usage: 'log-important-file [$loggerName] $filename [(rotate|rotate-on-open) [$size $count]]'";

// Several rows fix the order of the checks. The keyword comes before the numbers, so "nokey abc 2"
// gets the usage text. Size is converted before count: "99999999999 x" is out of range, while "x
// 99999999999" is not a whole number. 4294967296 is 2^32, the first value too large, with a minus
// sign too. "log-enforce-init  true" fails because only one space is taken off, leaving " true".
// In the last row the first bad line ends the parse, so nonsense2 is never reported.
const ErrorCase errorCases[] = {
    {"log-level", Kind::Configuration, "Too few arguments for log-level option. " + levelUsage},
    {"log-level    ", Kind::Configuration, "Too few arguments for log-level option. " + levelUsage},
    {"log-level /a b info", Kind::Configuration, "Too many arguments for log-level option. " + levelUsage},
    {"log-level /a verbosest", Kind::Configuration, "Invalid argument 'verbosest' for log-level option. " + levelWords},
    {"log-level /a\tinfo", Kind::Configuration, "Invalid argument '/a\tinfo' for log-level option. " + levelWords},
    {"log-console", Kind::Configuration, "Too few arguments for log-console option. " + consoleUsage},
    {"log-console /a on off", Kind::Configuration, "Too many arguments for log-console option. " + consoleUsage},
    {"log-console /a yes", Kind::Configuration, "Invalid argument 'yes' for log-console option. " + consoleUsage},
    {"log-console ON", Kind::Configuration, "Invalid argument 'ON' for log-console option. " + consoleUsage},
    {"log-console /a Split", Kind::Configuration, "Invalid argument 'Split' for log-console option. " + consoleUsage},
    {"log-console-color", Kind::Configuration, "Too few arguments for log-console-color option. " + colorUsage},
    {"log-console-color /a on off", Kind::Configuration,
     "Too many arguments for log-console-color option. " + colorUsage},
    {"log-console-color /a true", Kind::Configuration,
     "Invalid argument 'true' for log-console-color option. " + colorUsage},
    {"log-console-color split", Kind::Configuration,
     "Invalid argument 'split' for log-console-color option. " + colorUsage},
    {"log-file", Kind::Configuration, "Too few arguments for log-file option. " + fileUsage},
    {"log-file /a x.log sizes", Kind::Configuration, "Invalid arguments for log-file option. " + fileUsage},
    {"log-file x.log Rotate 1 2", Kind::Configuration, "Invalid arguments for log-file option. " + fileUsage},
    {"log-file /a x.log rotat 1 2", Kind::Configuration, "Invalid arguments for log-file option. " + fileUsage},
    {"log-file /a x.log nokey abc 2", Kind::Configuration, "Invalid arguments for log-file option. " + fileUsage},
    {"log-file /a x.log rotate 1 2 3 4", Kind::Configuration, "Too many arguments for log-file option. " + fileUsage},
    {"log-file x.log rotate abc 3", Kind::Configuration, wholeNumbers},
    {"log-file x.log rotate 3 -", Kind::Configuration, wholeNumbers},
    {"log-file x.log rotate 99999999999 x", Kind::OutOfRange, "stoul argument out of range"},
    {"log-file x.log rotate x 99999999999", Kind::Configuration, wholeNumbers},
    {"log-file x.log rotate 4294967296 3", Kind::OutOfRange, "stoul argument out of range"},
    {"log-file x.log rotate 3 -4294967296", Kind::OutOfRange, "stoul argument out of range"},
    {"log-important-file", Kind::Configuration, "Too few arguments for log-important-file option. " + importantUsage},
    {"log-important-file /a x.log sizes", Kind::Configuration,
     "Invalid arguments for log-important-file option. " + importantUsage},
    {"log-important-file /a x.log rotate 1 2 3", Kind::Configuration,
     "Too many arguments for log-important-file option. " + importantUsage},
    {"log-important-file x.log rotate k 3", Kind::Configuration,
     "Invalid arguments for log-important-file option, size and count must be whole numbers"},
    {"log-important-file x.log rotate 4294967296 3", Kind::OutOfRange, "stoul argument out of range"},
    {"log-config-file", Kind::Configuration, "Too few arguments for log-config-file option. " + configFileUsage},
    {"log-config-file a.cfg maybe", Kind::Configuration,
     "Invalid arguments for log-config-file option. " + configFileUsage},
    {"log-config-file a.cfg OPTIONAL", Kind::Configuration,
     "Invalid arguments for log-config-file option. " + configFileUsage},
    {"log-config-file a.cfg optional x", Kind::Configuration,
     "Too many arguments for log-config-file option. " + configFileUsage},
    {"log-enforce-init  true", Kind::InvalidArgument, "Invalid boolean literal"},
    {"log-enforce-init yes", Kind::InvalidArgument, "Invalid boolean literal"},
    {"log-auto-config-file TRUE", Kind::InvalidArgument, "Invalid boolean literal"},
    {"log-level /a info\nlog-level /b nonsense\nlog-level /c nonsense2", Kind::Configuration,
     "Invalid argument 'nonsense' for log-level option. " + levelWords},
};

TEST(OptionParser, FailsWithTheKindAndMessageOfEachMistake) {
  for (const ErrorCase& c : errorCases) {
    SCOPED_TRACE("text: " + c.text);
    ConfigurationRun run;
    try {
      parseOptions(run, c.text);
      // Reached only if parsing succeeded. Without it, a text that wrongly passes would go
      // unnoticed, since all the other checks sit in the handlers.
      ADD_FAILURE() << "no error";
    } catch (const InvalidConfigurationException& e) {
      EXPECT_EQ(c.kind, Kind::Configuration);
      // One side is a std::string, so this compares the characters, not the pointers.
      EXPECT_EQ(e.what(), c.message);
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(c.kind, Kind::InvalidArgument);
      EXPECT_EQ(e.what(), c.message);
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(c.kind, Kind::OutOfRange);
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(OptionParser, ResolvesLoggerPathsAgainstTheCurrentName) {
  struct Case {
    std::string current, argument, expected;
  };
  // A leading slash makes the argument absolute. Otherwise it is appended to the current name,
  // which gains a slash if it has none: "dev" and "net" give "/dev/net". An argument equal to the
  // current name means that logger itself, so "dev" and "dev" give "/dev", not "/dev/dev". Slashes
  // are not merged, hence "/dev//x" from "/dev/" and "x".
  const Case cases[] = {
      {"/dev", "/net", "/net"},   {"/dev", "net", "/dev/net"},   {"dev", "net", "/dev/net"},
      {"dev", "dev", "/dev"},     {"/", "net", "/net"},          {"", "net", "/net"},
      {"", "", "/"},              {"/dev", "/", "/"},            {"/dev", "a//b", "/dev/a//b"},
      {"/dev/", "x", "/dev//x"},
  };
  for (const Case& c : cases) {
    ConfigurationRun run;
    run.currentName = c.current;
    EXPECT_EQ(resolveLoggerPath(run, c.argument), c.expected) << c.current << " + " << c.argument;
  }
}

TEST(OptionParser, BooleanLiteralsAreExact) {
  // The empty text counts as true, which fits an option given without an argument:
  // "log-enforce-init" alone switches it on.
  for (const char* text : {"true", "on", "1", ""}) EXPECT_TRUE(parseBoolean(text)) << text;
  for (const char* text : {"false", "off", "0"}) EXPECT_FALSE(parseBoolean(text)) << text;
  // Nothing is trimmed, folded to lower case or read as a number, so " true", "OFF" and "01" all
  // fail.
  for (const char* text : {"True", "yes", " true", "01", "no", "OFF"}) {
    try {
      // The result is dropped on purpose; only the exception matters.
      parseBoolean(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid boolean literal");
    }
  }
}

// 32 bits on every platform, whatever the width of unsigned long.
TEST(WholeNumber, ConvertsLikeAThirtyTwoBitUnsignedConversion) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  // Conversion skips leading white space, takes one optional sign and stops at the first character
  // that is no digit, so "0x10" gives 0 and "12-3" gives 12. A minus wraps modulo 2^32:
  // "-4294967295" becomes 4294967296 - 4294967295 = 1. Leading zeros do not count towards the
  // range.
  const Case cases[] = {
      {"0", 0},          {"42", 42},         {"10k", 10},   {"+5", 5},  {"-1", 4294967295u},
      {"-4294967295", 1}, {"4294967295", 4294967295u}, {" \t\v\f\r\n7", 7}, {"0000000000000000000009", 9},
      {"12-3", 12},      {"0x10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWholeNumber(c.text, "log-file"), c.value) << c.text;
  // Each of these has no digit where the number should start, at most one sign being allowed. The
  // last literal is split in two because the hex escape would otherwise take the 1 as a further
  // digit.
  for (const char* text : {"", "-", "+", "k10", "+-1", "--1", " ", "\xef\xbb\xbf" "1"})
    EXPECT_THROW(parseWholeNumber(text, "log-file"), InvalidConfigurationException) << text;
  // The range applies to the digits before the sign: "-4294967296" would wrap to 0 but is refused.
  // 18446744073709551617 is 2^64 + 1, which a 64-bit sum without an overflow check would turn into
  // 1.
  for (const char* text : {"4294967296", "-4294967296", "99999999999999999999999999", "18446744073709551617"})
    EXPECT_THROW(parseWholeNumber(text, "log-file"), std::out_of_range) << text;
}

TEST(WholeNumber, SizesTakeBinaryUnitsInAnyCase) {
  constexpr std::uint64_t k = 1024;
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  // A unit is k, M or G, alone or followed by B or iB, and it must be all that follows the digits.
  // Anything else is ignored as a whole, so "10Ki", "10 k" and "10kB/s" give 10 rather than 10240.
  // The value is 64 bits wide because a product may pass 32 bits, as "-1k" does.
  const Case cases[] = {
      {"10", 10},         {"10k", 10 * k},         {"10K", 10 * k},         {"10KB", 10 * k},
      {"10KiB", 10 * k},  {"10kIb", 10 * k},       {"10M", 10 * k * k},     {"10MB", 10 * k * k},
      {"10MiB", 10 * k * k}, {"1G", k * k * k},    {"1gb", k * k * k},      {"1GiB", k * k * k},
      {"0k", 0},          {"10B", 10},             {"10kB/s", 10},          {"10 k", 10},
      {"10Ki", 10},       {"10T", 10},             {"-1k", 4294967295u * k},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSize(c.text, "log-file"), c.value) << c.text;
  EXPECT_THROW(parseSize("M", "log-file"), InvalidConfigurationException);
  // The digits must fit into 32 bits before the unit multiplies them, even though the product
  // itself may be larger.
  EXPECT_THROW(parseSize("4294967296k", "log-file"), std::out_of_range);
}

}  // namespace
