#include "check/CheckCommandLine.h"

#include <stdexcept>

namespace QuorvixLog::Check {

const char* const usageText =
    "Usage: quorvixlog-check [-e TEXT]... [FILE]... [--exe-dir DIR] [--no-auto-file]\n"
    "\n"
    "Parses QuorvixLog option texts and configuration files exactly as\n"
    "initialisation does, and prints per logger path the settings the run would\n"
    "store, and the files it read. On an error it prints the library's message\n"
    "and the files read up to it, and exits with the library's result code (5\n"
    "for an invalid configuration, 1 for other errors; 2 for a bad command line).\n"
    "\n"
    "The texts and files form one run in command-line order, as one options\n"
    "argument with a 'log-config-file FILE' line for each file would. Then, as\n"
    "at initialisation, the automatic file {EXE_DIR}/QuorvixLog.cfg is read if\n"
    "it exists, unless the run says 'log-auto-config-file off'.\n"
    "\n"
    "  -e TEXT         an option text, e.g. -e 'log-level /net debug'\n"
    "  FILE            a configuration file (must exist)\n"
    "  --exe-dir DIR   let {EXE_DIR} stand for DIR (default: this tool's directory),\n"
    "                  to check what a program installed in DIR would read\n"
    "  --no-auto-file  do not read the automatic file\n"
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
