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
// per logger path its settings, with what "{EXE_DIR}/" in a log file name
// stands for.
void printRunReport(std::ostream& out, const ConfigurationRun& run, const AutomaticFile& automaticFile);

}  // namespace QuorvixLog::Check
