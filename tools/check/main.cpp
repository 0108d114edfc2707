// quorvixlog-check: see CheckCommandLine.cpp for what it does.
#include <algorithm>
#include <iostream>
#include <optional>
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
#include "platform/Process.h"

namespace QuorvixLog::Check {
namespace {

constexpr int usageError = 2;

// Runs one step of the parse in the library's own boundary, so that code and
// message are exactly what a program's initialisation would report. After an
// error the rest of each interrupted text is parsed on into the same run,
// innermost first, so that one mistake does not hide the next; the run's
// result is the first error's code.
class Steps {
 public:
  Steps(ConfigurationRun& run, Linter& linter) : run_(run), linter_(linter) {}

  // place (and fileName, for a file) names what body reads, for an error
  // outside any text.
  template <class Body>
  void attempt(Body&& body, const std::string& place, std::optional<std::string_view> fileName = std::nullopt) {
    if (!failed(runInErrorBoundary([&] {
                  body();
                  return 0;
                }),
                place, fileName))
      return;
    while (auto rest = linter_.takeInterruptedText()) {
      linter_.resumeStarted(*rest);
      if (!failed(runInErrorBoundary([&] {
                    parseOptions(run_, rest->text);
                    return 0;
                  }),
                  place, std::nullopt))
        linter_.textEnded();
    }
  }

  int firstCode() const { return firstCode_; }

 private:
  bool failed(int code, const std::string& place, std::optional<std::string_view> fileName) {
    if (code == 0) return false;
    linter_.libraryError(code, std::string(lastErrorMessage()), place, fileName);
    if (firstCode_ == 0) firstCode_ = code;
    return true;
  }

  ConfigurationRun& run_;
  Linter& linter_;
  int firstCode_ = 0;
};

// The steps of initialisation's parse: the options, then the automatic file.
// Command-line files stand where a log-config-file line would.
AutomaticFile parseAsInitialisation(ConfigurationRun& run, const CheckCommandLine& line, Linter& linter, Steps& steps) {
  std::size_t texts = 0;
  for (const Input& input : line.inputs) {
    if (input.kind == Input::Kind::Text) {
      const std::string place = "<-e " + std::to_string(++texts) + ">";
      steps.attempt(
          [&] {
            linter.textStarted(place, input.value);
            parseOptions(run, input.value);
            linter.textEnded();
          },
          place);
    } else {
      steps.attempt([&] { readConfigFile(run, input.value, false); }, input.value, input.value);
    }
  }
  AutomaticFile automaticFile{AutomaticFile::State::Absent,
                              Platform::absolutePath(getExecutableDirectory() / "QuorvixLog.cfg")};
  if (!line.readAutomaticFile) {
    automaticFile.state = AutomaticFile::State::SkippedByCommandLine;
  } else if (!run.autoConfigFile) {
    automaticFile.state = AutomaticFile::State::SkippedByOption;
  } else {
    const std::size_t before = run.filesRead.size();
    steps.attempt([&] { readConfigFile(run, automaticConfigFileName, true); }, shownPath(automaticFile.path));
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
  Steps steps(configurationRun, linter);
  AutomaticFile automaticFile{};
  steps.attempt(
      [&] {
        // Absolute, so that log file names beside it show where they lead.
        if (line.executableDirectory)
          overrideExecutableDirectory(Platform::absolutePath(Platform::pathFromNarrow(*line.executableDirectory)));
        automaticFile = parseAsInitialisation(configurationRun, line, linter, steps);
      },
      "quorvixlog-check");
  const std::vector<Finding> findings = linter.findings();
  for (const Finding& finding : findings) printFinding(std::cerr, finding);
  // A run that does not parse is discarded, as at initialisation; one that
  // parses may still fail to apply.
  if (steps.firstCode() != 0) return steps.firstCode();
  if (!line.quiet) printRunReport(std::cout, configurationRun, automaticFile);
  const auto error = std::find_if(findings.begin(), findings.end(),
                                  [](const Finding& finding) { return finding.severity == Severity::Error; });
  if (error != findings.end()) return error->code;
  // Notes (a suggestion beside a line that works) do not fail --strict.
  const auto warnings = static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(), [](const Finding& finding) { return finding.severity == Severity::Warning; }));
  if (line.strict && warnings != 0) {
    std::cerr << "quorvixlog-check: --strict: " << warnings << (warnings == 1 ? " warning" : " warnings") << '\n';
    return strictFailure;
  }
  return 0;
}

}  // namespace
}  // namespace QuorvixLog::Check

int main(int argc, char** argv) { return QuorvixLog::Check::run(QuorvixLog::Platform::programArguments(argc, argv)); }
