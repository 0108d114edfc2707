// The command line of quorvixlog-check.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace QuorvixLog::Check {

// One piece of configuration in command-line order: an option text (-e) or a
// configuration file.
struct Input {
  enum class Kind { Text, File } kind;
  std::string value;
};

struct CheckCommandLine {
  std::vector<Input> inputs;
  std::optional<std::string> executableDirectory;  // --exe-dir
  bool readAutomaticFile = true;                   // --no-auto-file turns it off
  bool strict = false;                             // warnings fail
  bool quiet = false;                              // findings only
  bool help = false;
};

// Throws std::invalid_argument with a usage message for a malformed line.
CheckCommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const usageText;

// The exit status of --strict when there was a warning: no result code of the
// library, so that callers can tell the two apart.
constexpr int strictFailure = 12;

}  // namespace QuorvixLog::Check
