// The console as a child process's streams see it: with split each record
// once and on its stream, colour on a terminal only (pseudo-terminals), the
// same bytes otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tree/LoggerNode.h"

using namespace QuorvixLog;

namespace {

// The documented colours (docs/configuration.md), by level.
const char* const levelEscapes[] = {"\x1b[90m",   "\x1b[34m",   "\x1b[36m",      "\x1b[32m",
                                    "\x1b[1;33m", "\x1b[1;31m", "\x1b[1;37;41m", "\x1b[35m"};
// Indexed by level, in the same order as levelEscapes, from Verbose at 0 to Meta at 7.
const char* const levelWords[] = {"Verbose", "Trace", "Debug", "Info", "Warning", "Error", "Critical", "Meta"};

enum class Target { Files, Terminals };

// What one child runs with. An empty string for term or noColor sets the variable to an empty
// value, which differs from leaving it unset.
struct ChildSetup {
  ConsoleOutput output;
  ConsoleColor color;
  Target target;
  const char* term;     // null: unset
  const char* noColor;  // null: unset
};

struct Streams {
  std::string out;
  std::string err;
};

// Takes over the descriptor: it is closed once reading ends, whether at the end of the data or on
// an error.
std::string readAll(int descriptor) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  // A pseudo-terminal's master reads EIO once the last slave is closed.
  while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  ::close(descriptor);
  return text;
}

// A pseudo-terminal in raw mode, so that the line discipline leaves CR LF as
// written; returns the slave, the master in master.
int rawTerminal(int& master) {
  int slave = -1;
  // The caller tests for -1, as it does for a failed open().
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  return slave;
}

// Called in the forked child, so the test process keeps its own environment.
void setOrUnset(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

// Logs one record of each level, "record <level>", in a child whose standard
// output and standard error go to two files or two terminals.
Streams runChild(const ChildSetup& setup) {
  // Removed by the parent alone when this function returns, since the child leaves through _exit,
  // which runs no destructors.
  qxtest::TempDir dir;
  int outMaster = -1;
  int errMaster = -1;
  int outSlave = -1;
  int errSlave = -1;
  if (setup.target == Target::Files) {
    outSlave = ::open(dir.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    errSlave = ::open(dir.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else {
    outSlave = rawTerminal(outMaster);
    errSlave = rawTerminal(errMaster);
  }
  if (outSlave < 0 || errSlave < 0) {
    ADD_FAILURE() << "no file or pseudo-terminal";
    return {};
  }
  // The logger is made and configured in the child, so no case leaves settings behind for the next
  // one.
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(outSlave, 1);
    ::dup2(errSlave, 2);
    // Both variables are set before this child's first logger call, so the library finds them
    // whenever it looks.
    setOrUnset("TERM", setup.term);
    setOrUnset("NO_COLOR", setup.noColor);
    const auto node = getOrCreateLogger("c");
    node->setLogLevel(Level::Verbose, false);
    node->setConsoleColor(setup.color, false);
    node->setConsoleOutput(setup.output, false);
    // The number in the message is the level itself, which lets recordLevels() check the printed
    // level word against it.
    for (LogLevel level = Level::Verbose; level <= Level::Meta; ++level)
      node->logMessage(level, "record " + std::to_string(level));
    ::_exit(0);
  }
  ::close(outSlave);
  ::close(errSlave);
  Streams streams;
  // The parent has closed its own slaves, so each read ends when the child's copies close at its
  // exit. Reading comes before the wait because a child blocked on a full terminal buffer would
  // never exit.
  if (setup.target == Target::Terminals) {
    streams.out = readAll(outMaster);
    streams.err = readAll(errMaster);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Files are read after the wait, when the child has written all it will.
  if (setup.target == Target::Files) {
    std::ifstream out(dir.file("out"), std::ios::binary);
    std::ifstream err(dir.file("err"), std::ios::binary);
    streams.out.assign(std::istreambuf_iterator<char>(out), {});
    streams.err.assign(std::istreambuf_iterator<char>(err), {});
  }
  return streams;
}

// The levels of the records in text, in order, after checking each line:
// the library's line, and either no escape at all or exactly the level's
// colour around the level word.
std::vector<LogLevel> recordLevels(const std::string& text, bool colored) {
  // Captures the level word without its padding and the record's number. The final CR LF is part
  // of the pattern, so entry keeps its own.
  static const std::regex line("\\[([A-Za-z]+) *\\] \\[[0-9T:.-]+\\] \\[[0-9]+:[0-9]+\\] \\[/c\\] record ([0-7])\r\n");
  std::vector<LogLevel> levels;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated line: " << text.substr(start);
      break;
    }
    std::string entry = text.substr(start, end + 2 - start);
    start = end + 2;
    bool coloredForm = false;
    // When no colour is expected the loop does not run, so an escape stays in entry and fails the
    // check below.
    for (LogLevel candidate = Level::Verbose; colored && candidate <= Level::Meta; ++candidate) {
      const std::string escape = levelEscapes[candidate];
      const std::string word = levelWords[candidate];
      // For Info the escape has 5 characters, the word 4 and the reset 4, so with the bracket the
      // first 14 characters are compared.
      if (entry.compare(0, 1 + escape.size() + word.size() + 4, "[" + escape + word + "\x1b[0m") == 0) {
        // The reset goes first, because erasing the colour would shift its position. For Info that
        // is 4 characters at 10, then 5 at 1, which leaves "[Info" as in a plain line.
        entry.erase(1 + escape.size() + word.size(), 4);
        entry.erase(1, escape.size());
        coloredForm = true;
        break;
      }
    }
    std::smatch parts;
    // Any escape still here is one too many or in the wrong place. A line that fails is reported
    // and left out of the result, so the comparison of levels fails as well.
    if (coloredForm != colored || entry.find('\x1b') != std::string::npos || !std::regex_match(entry, parts, line)) {
      ADD_FAILURE() << "not a " << (colored ? "coloured " : "plain ") << "line: " << entry;
      continue;
    }
    // The pattern admits only 0 to 7, so the index stays within levelWords.
    const LogLevel level = std::stoi(parts[2]);
    EXPECT_EQ(parts[1], levelWords[level]);
    levels.push_back(level);
  }
  return levels;
}

// Expected levels by number: the split falls between Info (3) and Warning (4).
const std::vector<LogLevel> belowWarning{0, 1, 2, 3};
const std::vector<LogLevel> fromWarning{4, 5, 6, 7};
const std::vector<LogLevel> every{0, 1, 2, 3, 4, 5, 6, 7};

TEST(ConsoleStreams, EachRecordOnTheRightStreamColouredOnlyWhereItBelongs) {
  struct Case {
    const char* what;
    ChildSetup setup;
    std::vector<LogLevel> out;
    std::vector<LogLevel> err;
    bool colored;
  };
  // With Auto, colour needs a terminal, a TERM that is set and not "dumb", and no value in
  // NO_COLOR; the empty NO_COLOR of one case still gives colour. On colours even files and
  // overrides both variables, while Off leaves a terminal plain. Both sends every level to
  // standard output and repeats those from Warning on standard error.
  const Case cases[] = {
      {"split into files",
       {ConsoleOutput::Split, ConsoleColor::Auto, Target::Files, "xterm", nullptr},
       belowWarning,
       fromWarning,
       false},
      {"on into files: the interface's doubled warnings",
       {ConsoleOutput::Both, ConsoleColor::Auto, Target::Files, "xterm", nullptr},
       every,
       fromWarning,
       false},
      {"split on terminals",
       {ConsoleOutput::Split, ConsoleColor::Auto, Target::Terminals, "xterm", nullptr},
       belowWarning,
       fromWarning,
       true},
      {"on on terminals",
       {ConsoleOutput::Both, ConsoleColor::Auto, Target::Terminals, "xterm-256color", ""},
       every,
       fromWarning,
       true},
      {"NO_COLOR on terminals",
       {ConsoleOutput::Split, ConsoleColor::Auto, Target::Terminals, "xterm", "1"},
       belowWarning,
       fromWarning,
       false},
      {"TERM dumb",
       {ConsoleOutput::Split, ConsoleColor::Auto, Target::Terminals, "dumb", nullptr},
       belowWarning,
       fromWarning,
       false},
      {"TERM unset",
       {ConsoleOutput::Split, ConsoleColor::Auto, Target::Terminals, nullptr, nullptr},
       belowWarning,
       fromWarning,
       false},
      {"colour off on terminals",
       {ConsoleOutput::Split, ConsoleColor::Off, Target::Terminals, "xterm", nullptr},
       belowWarning,
       fromWarning,
       false},
      {"colour on over NO_COLOR",
       {ConsoleOutput::Split, ConsoleColor::On, Target::Terminals, "dumb", "1"},
       belowWarning,
       fromWarning,
       true},
      {"colour on into files",
       {ConsoleOutput::Split, ConsoleColor::On, Target::Files, nullptr, nullptr},
       belowWarning,
       fromWarning,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Streams streams = runChild(c.setup);
    // Equal lists also prove the order and that no record is missing or doubled within a stream.
    EXPECT_EQ(recordLevels(streams.out, c.colored), c.out) << streams.out;
    EXPECT_EQ(recordLevels(streams.err, c.colored), c.err) << streams.err;
  }
}

}  // namespace
