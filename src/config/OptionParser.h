// The option language: one text of option lines parsed into a
// ConfigurationRun. Parsing only fills the run; applying it to the tree is a
// separate step.
//
// A text ends at its first NUL. It is cut into lines at each line feed; each
// line is trimmed of spaces, tabs, carriage returns and line feeds at both
// ends, and blank lines are skipped. The option name runs up to the first
// space (only a space separates it), the argument text is everything after
// that space, unchanged. Names that are not in the option table
// (OptionTable.h) are ignored, so that files written for a newer library
// still work with this one. There is no quoting, escaping, continuation or
// comment syntax.
//
// Extensions to interface 2.8.1: log-important-file (the forms of
// log-file, for the important file), log-format ("[logger] (text|text-lf|
// json)"), log-crash-handler (a boolean, global), sizes with a binary unit
// (WholeNumber.h)
// and "{EXE_DIR}/" at the start of log file names (ExecutableDirectory.h).
//
// Errors: InvalidConfigurationException for malformed options,
// std::invalid_argument "Invalid boolean literal" from log-enforce-init,
// log-auto-config-file and log-crash-handler, std::out_of_range "stoul argument out of range" for
// oversized numbers, and the errors of readConfigFile for log-config-file.
// The messages name neither file nor line (callers compare them); a
// ParseListener on the run learns both.
// The first error ends the parse and leaves the run partly filled; the caller
// discards it.
//
// Cost: linear in the text, plus the length of the record keys each line
// builds (the current name is copied into the key of every record a line
// names).
#pragma once

#include <string>
#include <string_view>

#include "config/ConfigurationRun.h"

namespace QuorvixLog {

// Parses text into run: first normalises run.currentName (a "/" in front when
// it is empty or lacks one), then performs each option line in order, so a
// log-config-file line reads its whole file before the next line is looked
// at, and log-name changes the current name for the rest of the run.
void parseOptions(ConfigurationRun& run, std::string_view text);

// Performs one option with its argument text (everything after the first
// space of the line). Unknown names do nothing but tell run.listener.
void parseOption(ConfigurationRun& run, std::string_view name, std::string_view argumentText);

// "true", "on", "1" and the empty text are true; "false", "off", "0" false
// (exact, case-sensitive). Anything else throws std::invalid_argument
// "Invalid boolean literal".
bool parseBoolean(std::string_view text);

// The absolute logger path of a logger argument, against run.currentName N:
// P itself when it begins with "/"; "/" + P when P equals N; N + "/" + P (with
// a "/" in front when N lacks one) when N is neither empty nor "/"; otherwise
// "/" + P. The result is not checked against the tree's naming rules.
std::string resolveLoggerPath(const ConfigurationRun& run, std::string_view path);

}  // namespace QuorvixLog
