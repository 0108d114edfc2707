// One finding of quorvixlog-check, printed "place:line: severity: text".
#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

namespace QuorvixLog::Check {

enum class Severity { Error, Warning, Note };

struct Finding {
  std::string place;     // a file name as written, or "<-e N>" for the Nth text
  std::size_t line = 0;  // 1-based; 0 when the finding concerns the whole place
  Severity severity = Severity::Warning;
  std::string text;
  // An error's result code: the library's when it failed, or the one that
  // applying the run would fail with.
  int code = 0;
};

// "place:line: severity: text", or "place: severity: text" without a line.
void printFinding(std::ostream& out, const Finding& finding);

// A path as the tool prints it: with the platform's own separators, so that
// a name joined to a Windows folder does not mix "\" and "/".
std::string shownPath(std::filesystem::path path);

}  // namespace QuorvixLog::Check
