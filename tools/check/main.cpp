// quorvixlog-check: see CheckCommandLine.cpp for what it does.
#include <iostream>
#include <string>
#include <vector>

#include "check/CheckCommandLine.h"
#include "check/RunReport.h"
#include "config/ConfigFileReader.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionParser.h"
#include "interface/ErrorBoundary.h"
#include "interface/LastError.h"
#include "platform/FileAccess.h"

namespace QuorvixLog::Check {
namespace {

constexpr int usageError = 2;

// The steps of initialisation's parse: the options, then the automatic file.
// Command-line files stand where a log-config-file line would.
AutomaticFile parseAsInitialisation(ConfigurationRun& run, const CheckCommandLine& line) {
  for (const Input& input : line.inputs) {
    if (input.kind == Input::Kind::Text)
      parseOptions(run, input.value);
    else
      readConfigFile(run, input.value, false);
  }
  AutomaticFile automaticFile{AutomaticFile::State::Absent,
                              Platform::absolutePath(getExecutableDirectory() / "QuorvixLog.cfg")};
  if (!line.readAutomaticFile) {
    automaticFile.state = AutomaticFile::State::SkippedByCommandLine;
  } else if (!run.autoConfigFile) {
    automaticFile.state = AutomaticFile::State::SkippedByOption;
  } else {
    const std::size_t before = run.filesRead.size();
    readConfigFile(run, automaticConfigFileName, true);
    if (run.filesRead.size() > before) automaticFile.state = AutomaticFile::State::Read;
  }
  return automaticFile;
}

int run(const std::vector<std::string>& arguments) {
  CheckCommandLine line;
  try {
    line = parseCommandLine(arguments);
  } catch (const std::invalid_argument& e) {
    std::cerr << "quorvixlog-check: " << e.what() << "\n\n" << usageText;
    return usageError;
  }
  if (line.help) {
    std::cout << usageText;
    return 0;
  }
  if (line.executableDirectory) overrideExecutableDirectory(Platform::pathFromNarrow(*line.executableDirectory));

  ConfigurationRun configurationRun;
  AutomaticFile automaticFile{};
  // The library's own boundary, so that code and message are exactly what a
  // program's initialisation would report.
  const int code = runInErrorBoundary([&] {
    automaticFile = parseAsInitialisation(configurationRun, line);
    return 0;
  });
  if (code != 0) {
    std::cerr << "quorvixlog-check: error (code " << code << "): " << lastErrorMessage() << '\n';
    // The message does not say in which file a bad line stood; the files
    // read up to the error narrow it down (the last one is not necessarily
    // the culprit: a file may fail after the files it included).
    if (!configurationRun.filesRead.empty()) {
      std::cerr << "Files read before the error:\n";
      for (const auto& file : configurationRun.filesRead) std::cerr << "  " << file.string() << '\n';
    }
    return code;
  }
  printRunReport(std::cout, configurationRun, automaticFile);
  return 0;
}

}  // namespace
}  // namespace QuorvixLog::Check

int main(int argc, char** argv) {
  return QuorvixLog::Check::run(std::vector<std::string>(argv + 1, argv + argc));
}
