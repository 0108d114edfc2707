#include "check/RunReport.h"

#include <string>

#include "common/LogLevels.h"

namespace QuorvixLog::Check {

namespace {

// The rotating sink's own limits, checked when a rotating file is created.
constexpr std::uint64_t maxRotatingFiles = 200000;

const char* onOff(bool value) { return value ? "on" : "off"; }

std::string levelText(LogLevel level) {
  const auto name = levelName(level);
  return name ? std::string(*name) : std::to_string(level);
}

void printFile(std::ostream& out, const LoggerSettings& settings) {
  out << "    file: " << *settings.outputFilename;
  if (const auto& rotation = settings.outputRotation) {
    out << " (" << (rotation->rotateOnOpen ? "rotate-on-open" : "rotate") << ", " << rotation->maxSize
        << " bytes, " << rotation->maxFiles << " files)";
  }
  out << '\n';
}

void printLogger(std::ostream& out, const std::string& path, const LoggerSettings& settings) {
  out << "  " << path << '\n';
  if (settings.level) out << "    level: " << levelText(*settings.level) << '\n';
  if (settings.consoleOutput) out << "    console: " << onOff(*settings.consoleOutput) << '\n';
  if (settings.outputFilename) {
    printFile(out, settings);
  } else if (settings.outputRotation) {
    // Only a log-file line sets the rotation, and it always names a file.
    out << "    rotation without a file\n";
  }
}

void printWarnings(std::ostream& out, const std::string& path, const LoggerSettings& settings) {
  if (path.find("//") != std::string::npos)
    out << "warning: " << path
        << ": the logger name contains consecutive hierarchy separators; applying it fails (code 3) once the "
           "loggers before them exist\n";
  if (!settings.outputFilename || !settings.outputRotation) return;
  if (settings.outputRotation->maxSize == 0)
    out << "warning: " << path
        << ": rotating sink constructor: max_size arg cannot be zero (applying fails, code 1)\n";
  if (settings.outputRotation->maxFiles > maxRotatingFiles)
    out << "warning: " << path
        << ": rotating sink constructor: max_files arg cannot exceed 200000 (applying fails, code 1)\n";
}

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

void printRunReport(std::ostream& out, const ConfigurationRun& run, const AutomaticFile& automaticFile) {
  out << "Files read:" << (run.filesRead.empty() ? " none" : "") << '\n';
  for (const auto& file : run.filesRead) out << "  " << file.string() << '\n';
  out << "Automatic file: " << automaticFile.path.string() << " (" << stateText(automaticFile.state) << ")\n";
  out << "Enforce initialisation: " << onOff(run.enforceInit) << '\n';
  out << "Loggers:" << (run.records.empty() ? " none" : "") << '\n';
  for (const auto& [path, settings] : run.records) printLogger(out, path, settings);
  for (const auto& [path, settings] : run.records) printWarnings(out, path, settings);
}

}  // namespace QuorvixLog::Check
