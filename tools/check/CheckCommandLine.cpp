/*
 * Turns the tool's arguments into a CheckCommandLine and holds the help text. One left-to-right
 * pass fills the structure: texts and files go into a single list, so their relative order
 * survives, while the switches set separate fields wherever they stand. Malformed input leaves by
 * std::invalid_argument, so a caller gets a complete result or none. Whether a named file exists
 * is not looked at here.
 */
#include "check/CheckCommandLine.h"

#include <stdexcept>

namespace QuorvixLog::Check {

// The numbers in this text are not derived from the code: the 12 has to agree with strictFailure
// in the header.
const char* const usageText =
    "Usage: quorvixlog-check [-e TEXT]... [FILE]... [--exe-dir DIR] [--no-auto-file]\n"
    "                        [--strict] [--quiet]\n"
    "\n"
    "Reads QuorvixLog option texts and configuration files with the library's\n"
    "own parser, exactly as initialisation does, and reports what looks wrong,\n"
    "one finding a line on the error output:\n"
    "\n"
    "  FILE:LINE: warning: TEXT   (for -e texts the place is <-e N>, the Nth text)\n"
    "\n"
    "Warnings: unknown option names (with the nearest valid one), tabs, a\n"
    "byte-order mark, lines that look like comments, a '#' after the arguments,\n"
    "numbers with text after the digits, negative numbers, rotation sizes\n"
    "smaller than one line, log file names that are logger paths, look like one,\n"
    "or are relative to the working directory. Errors: the library's own, shown\n"
    "at their line with notes (hints, the lines that included the file), and\n"
    "what applying would refuse (rotation values a file refuses, logger paths\n"
    "with empty components). After an error the rest of each text and file is\n"
    "checked on. Then, for a run that parses and unless --quiet, it prints per\n"
    "logger path the settings the run would store, and the files it read.\n"
    "\n"
    "The texts and files form one run in command-line order, as one options\n"
    "argument with a 'log-config-file FILE' line for each file would. Then, as\n"
    "at initialisation, the automatic file {EXE_DIR}/QuorvixLog.cfg is read if\n"
    "it exists, unless the run says 'log-auto-config-file off'. {EXE_DIR}/ at the\n"
    "start of a log file name (an extension) also stands for that folder.\n"
    "\n"
    "Exit status: 0 when the run parses and applies (warnings allowed); the\n"
    "library's result code of its first error (5 for an invalid configuration,\n"
    "1 for others); else the code applying would fail with (1, or 3 for a\n"
    "logger path); 2 for a bad command line; 12 with --strict when there was\n"
    "any warning.\n"
    "\n"
    "  -e TEXT         an option text, e.g. -e 'log-level /net debug'\n"
    "  FILE            a configuration file (must exist)\n"
    "  --exe-dir DIR   let {EXE_DIR} stand for DIR (default: this tool's directory),\n"
    "                  to check what a program installed in DIR would read\n"
    "  --no-auto-file  do not read the automatic file\n"
    "  --strict        fail (exit status 12) on any warning\n"
    "  -q, --quiet     print the findings only, not the settings\n"
    "  -h, --help      print this text\n";

CheckCommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CheckCommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument as the value and moves i onto it, so the loop does not read it again
    // as an option or a file. With -e as the last argument, i + 1 equals the size and it throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "-h" || argument == "--help") {
      // Parsing goes on, so a malformed argument after the help switch still throws.
      line.help = true;
    } else if (argument == "-e") {
      // The value is taken whatever it looks like: in '-e --strict' the text is '--strict' and the
      // switch stays off.
      line.inputs.push_back({Input::Kind::Text, value()});
    } else if (argument == "--exe-dir") {
      line.executableDirectory = value();
    } else if (argument == "--no-auto-file") {
      line.readAutomaticFile = false;
    } else if (argument == "--strict") {
      line.strict = true;
    } else if (argument == "-q" || argument == "--quiet") {
      line.quiet = true;
    } else if (argument == "--") {
      // Names after '--' are files even when they start with a dash. The inner loop runs i to the
      // end, which also finishes the outer one.
      for (++i; i < arguments.size(); ++i) line.inputs.push_back({Input::Kind::File, arguments[i]});
    } else if (argument.size() > 1 && argument[0] == '-') {
      // Has to come after the known options, which start with a dash too. A lone '-' has size 1
      // and falls through to the file branch.
      throw std::invalid_argument("unknown option " + argument);
    } else {
      line.inputs.push_back({Input::Kind::File, argument});
    }
  }
  return line;
}

}  // namespace QuorvixLog::Check
