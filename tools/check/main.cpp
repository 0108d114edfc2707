// quorvixlog-check: see CheckCommandLine.cpp for what it does.
#include <iostream>
#include <string>
#include <vector>

#include "check/CheckCommandLine.h"
#include "check/Linter.h"
#include "check/RunReport.h"
#include "config/ConfigFileReader.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionParser.h"
#include "interface/ErrorBoundary.h"
#include "interface/LastError.h"
#include "platform/Files.h"

namespace QuorvixLog::Check {
namespace {

constexpr int usageError = 2;

// The steps of initialisation's parse: the options, then the automatic file.
// Command-line files stand where a log-config-file line would. errorPlace
// names what is being read, for an error outside any text.
AutomaticFile parseAsInitialisation(ConfigurationRun& run, const CheckCommandLine& line, Linter& linter,
                                    std::string& errorPlace) {
  std::size_t texts = 0;
  for (const Input& input : line.inputs) {
    if (input.kind == Input::Kind::Text) {
      linter.textStarted("<-e " + std::to_string(++texts) + ">");
      parseOptions(run, input.value);
      linter.textEnded();
    } else {
      errorPlace = input.value;
      readConfigFile(run, input.value, false);
    }
  }
  AutomaticFile automaticFile{AutomaticFile::State::Absent,
                              Platform::absolutePath(getExecutableDirectory() / "QuorvixLog.cfg")};
  if (!line.readAutomaticFile) {
    automaticFile.state = AutomaticFile::State::SkippedByCommandLine;
  } else if (!run.autoConfigFile) {
    automaticFile.state = AutomaticFile::State::SkippedByOption;
  } else {
    errorPlace = automaticFile.path.string();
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

  ConfigurationRun configurationRun;
  Linter linter;
  configurationRun.listener = &linter;
  AutomaticFile automaticFile{};
  std::string errorPlace = "quorvixlog-check";
  // The library's own boundary, so that code and message are exactly what a
  // program's initialisation would report.
  const int code = runInErrorBoundary([&] {
    // Absolute, so that log file names beside it show where they lead.
    if (line.executableDirectory)
      overrideExecutableDirectory(Platform::absolutePath(Platform::pathFromNarrow(*line.executableDirectory)));
    automaticFile = parseAsInitialisation(configurationRun, line, linter, errorPlace);
    return 0;
  });
  const std::vector<Finding> findings = linter.findings();
  for (const Finding& finding : findings) printFinding(std::cerr, finding);
  if (code != 0) {
    for (const Finding& finding : linter.errorFindings(std::string(lastErrorMessage()), errorPlace))
      printFinding(std::cerr, finding);
    return code;
  }
  if (!line.quiet) printRunReport(std::cout, configurationRun, automaticFile);
  if (line.strict && !findings.empty()) {
    std::cerr << "quorvixlog-check: --strict: " << findings.size() << (findings.size() == 1 ? " warning" : " warnings")
              << '\n';
    return strictFailure;
  }
  return 0;
}

}  // namespace
}  // namespace QuorvixLog::Check

int main(int argc, char** argv) {
  return QuorvixLog::Check::run(std::vector<std::string>(argv + 1, argv + argc));
}
