/*
 * Writes a parsed configuration run as indented text: first the files and run-wide switches, then
 * one block per logger path. The run is only read. Settings are held as optionals, and one that
 * the run left unset gets no line, so the report shows what was configured and not what defaults
 * would apply. File settings share one helper for the plain and the important file.
 */
#include "check/RunReport.h"

#include <optional>
#include <string>

#include "check/Finding.h"
#include "common/ConsoleChoices.h"
#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "config/ExecutableDirectory.h"
#include "outputs/format/RecordFormat.h"
#include "outputs/syslog/SyslogTarget.h"

namespace QuorvixLog::Check {

namespace {

const char* onOff(bool value) { return value ? "on" : "off"; }

// A level without a name is printed as its number, so custom values still show.
std::string levelText(LogLevel level) {
  const auto name = levelName(level);
  return name ? std::string(*name) : std::to_string(level);
}

// A file setting; a "{EXE_DIR}/" name with the name it stands for.
void printFile(std::ostream& out, const char* label, const std::optional<std::string>& filename,
               const std::optional<Rotation>& rotation) {
  if (!filename) {
    // Only a file option sets the rotation, and it always names a file.
    if (rotation) out << "    " << label << ": rotation without a file\n";
    return;
  }
  out << "    " << label << ": " << *filename;
  // The resolved path is added only for names with the prefix; others appear just as written.
  if (afterExecutableDirectoryPrefix(*filename)) out << " = " << shownPath(pathOfFileName(*filename));
  // With rotateOnOpen set, maxSize 1048576 and maxFiles 3 this appends " (rotate-on-open, 1048576
  // bytes, 3 backups)".
  if (rotation) {
    out << " (" << (rotation->rotateOnOpen ? "rotate-on-open" : "rotate") << ", " << rotation->maxSize << " bytes, "
        << rotation->maxFiles << " backups)";
  }
  out << '\n';
}

// A logger with no settings at all still prints its path line.
void printLogger(std::ostream& out, const std::string& path, const LoggerOptions& settings) {
  out << "  " << path << '\n';
  if (settings.level) out << "    level: " << levelText(*settings.level) << '\n';
  if (settings.consoleOutput) out << "    console: " << consoleOutputWord(*settings.consoleOutput) << '\n';
  if (settings.consoleColor) out << "    console colour: " << consoleColorWord(*settings.consoleColor) << '\n';
  if (settings.format) out << "    format: " << recordFormatName(*settings.format) << '\n';
  printFile(out, "file", settings.outputFilename, settings.outputRotation);
  printFile(out, "important file", settings.importantFilename, settings.importantRotation);
  // There are two layers here: an unset outer value means the run said nothing about the journal
  // and prints nothing, while a set one with no target inside means it was turned off and prints
  // "off".
  if (settings.journalOutput) {
    const auto& target = *settings.journalOutput;
    // The test for a missing target must come first, because the later branches read through it.
    out << "    journal: "
        << (!target                            ? "off"
            : target->journalNamespace.empty() ? "the system journal"
                                               : "namespace " + target->journalNamespace);
    if (target && !target->identifier.empty()) out << ", identifier " << target->identifier;
    out << '\n';
  }
  // The same two layers as for the journal: unset is silent, set without a target is "off".
  if (settings.syslogOutput) {
    const auto& target = *settings.syslogOutput;
    out << "    syslog: ";
    if (!target) {
      out << "off\n";
    } else {
      // The facility's numeric value is the index, so the table must stay in the order of those
      // values.
      out << target->text() << ", facility " << syslogFacilities[static_cast<std::size_t>(target->facility)].name;
      if (!target->appName.empty()) out << ", app-name " << target->appName;
      out << '\n';
    }
  }
}

// Each state has its own case and there is no default, so a compiler that checks switches over
// enums can point out a new state that lacks a text; the empty string is reached only by a value
// outside the enumerators.
const char* stateText(AutomaticFile::State state) {
  switch (state) {
    case AutomaticFile::State::Read:
      return "read";
    case AutomaticFile::State::Absent:
      return "not present";
    case AutomaticFile::State::SkippedByOption:
      return "skipped: log-auto-config-file off";
    case AutomaticFile::State::SkippedByCommandLine:
      return "skipped: --no-auto-file";
  }
  return "";
}

}  // namespace

// main calls this only when no step of the parse failed, so a discarded run is not reported.
void printRunReport(std::ostream& out, const ConfigurationRun& run, const AutomaticFile& automaticFile) {
  out << "Files read:" << (run.filesRead.empty() ? " none" : "") << '\n';
  for (const auto& file : run.filesRead) out << "  " << shownPath(file) << '\n';
  // The path is printed in every state, so a reader also learns where an absent file was looked
  // for.
  out << "Automatic file: " << shownPath(automaticFile.path) << " (" << stateText(automaticFile.state) << ")\n";
  out << "Enforce initialisation: " << onOff(run.enforceInit) << '\n';
  // Only a run that names it changes the crash handler.
  if (run.crashHandler) out << "Crash handler: " << onOff(*run.crashHandler) << '\n';
  out << "Loggers:" << (run.records.empty() ? " none" : "") << '\n';
  for (const auto& [path, settings] : run.records) printLogger(out, path, settings);
}

}  // namespace QuorvixLog::Check
