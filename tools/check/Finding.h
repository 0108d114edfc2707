// One finding of quorvixlog-check, printed "place:line: severity: text".
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace QuorvixLog::Check {

enum class Severity { Error, Warning, Note };

struct Finding {
  std::string place;     // a file name as written, or "<-e N>" for the Nth text
  std::size_t line = 0;  // 1-based; 0 when the finding concerns the whole place
  Severity severity = Severity::Warning;
  std::string text;
};

// "place:line: severity: text", or "place: severity: text" without a line.
void printFinding(std::ostream& out, const Finding& finding);

}  // namespace QuorvixLog::Check
