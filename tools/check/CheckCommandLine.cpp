#include "check/CheckCommandLine.h"

#include <stdexcept>

namespace QuorvixLog::Check {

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
    "byte-order mark, lines that look like comments, numbers with text after the\n"
    "digits, negative numbers, rotation sizes smaller than one line, rotation\n"
    "values the file would refuse, logger paths with empty components, log file\n"
    "names that are logger paths or relative to the working directory. An error\n"
    "of the library is shown the same way, at its line, followed by notes for\n"
    "the lines that included its file. Then, unless --quiet, it prints per logger\n"
    "path the settings the run would store, and the files it read.\n"
    "\n"
    "The texts and files form one run in command-line order, as one options\n"
    "argument with a 'log-config-file FILE' line for each file would. Then, as\n"
    "at initialisation, the automatic file {EXE_DIR}/QuorvixLog.cfg is read if\n"
    "it exists, unless the run says 'log-auto-config-file off'. {EXE_DIR}/ at the\n"
    "start of a log file name (our extension) also stands for that folder.\n"
    "\n"
    "Exit status: 0 when the run parses (warnings allowed); the library's result\n"
    "code on its error (5 for an invalid configuration, 1 for others); 2 for a\n"
    "bad command line; 12 with --strict when there was any warning.\n"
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
    auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
      return arguments[++i];
    };
    if (argument == "-h" || argument == "--help") {
      line.help = true;
    } else if (argument == "-e") {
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
      for (++i; i < arguments.size(); ++i) line.inputs.push_back({Input::Kind::File, arguments[i]});
    } else if (argument.size() > 1 && argument[0] == '-') {
      throw std::invalid_argument("unknown option " + argument);
    } else {
      line.inputs.push_back({Input::Kind::File, argument});
    }
  }
  return line;
}

}  // namespace QuorvixLog::Check
