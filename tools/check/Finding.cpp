/*
 * Formats findings and paths as text for the tool's output: printFinding writes one finding as a
 * line, and shownPath prepares a path for use in such texts.
 */
#include "check/Finding.h"

#include "platform/Files.h"

namespace QuorvixLog::Check {

namespace {
const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return "error";
    case Severity::Warning:
      return "warning";
    case Severity::Note:
      return "note";
  }
  // Reached only for a value outside the enumeration, since the switch covers the three
  // severities.
  return "";
}
}  // namespace

void printFinding(std::ostream& out, const Finding& finding) {
  out << finding.place;
  if (finding.line != 0) out << ':' << finding.line;
  out << ": " << severityName(finding.severity) << ": " << finding.text << '\n';
}

}  // namespace QuorvixLog::Check

namespace QuorvixLog::Check {

std::string shownPath(std::filesystem::path path) { return Platform::narrowFromPath(path.make_preferred()); }

}  // namespace QuorvixLog::Check
