// What a configuration run would store, in a form for people.
#pragma once

#include <filesystem>
#include <ostream>

#include "config/ConfigurationRun.h"

namespace QuorvixLog::Check {

struct AutomaticFile {
  enum class State { Read, Absent, SkippedByOption, SkippedByCommandLine } state;
  std::filesystem::path path;
};

// Prints the files read, the automatic file's fate, the library-wide flag and
// per logger path its settings; then warnings for what would fail only when
// the run is applied (names with empty components, rotation limits).
void printRunReport(std::ostream& out, const ConfigurationRun& run, const AutomaticFile& automaticFile);

}  // namespace QuorvixLog::Check
