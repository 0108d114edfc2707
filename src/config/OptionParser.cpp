#include "config/OptionParser.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "common/Exceptions.h"
#include "config/ArgumentList.h"
#include "config/ConfigFileReader.h"
#include "config/ErrorTexts.h"
#include "config/OptionTable.h"
#include "config/ParseListener.h"
#include "config/WholeNumber.h"

namespace QuorvixLog {

namespace {

constexpr std::string_view lineTrimCharacters = " \t\r\n";

constexpr std::uint64_t defaultRotationSize = 1048576;
constexpr std::uint64_t defaultRotationCount = 5;

[[noreturn]] void failOptionArguments(std::string_view what, const char* usage) {
  std::string message(what);
  message.append(usage);
  throw InvalidConfigurationException(message);
}

[[noreturn]] void failOnArgument(std::string_view argument, const char* rest) {
  std::string message(ConfigErrorText::invalidArgumentBefore);
  message.append(argument).append("'").append(rest);
  throw InvalidConfigurationException(message);
}

// The "too few" and "too many" checks shared by the splitting options.
template <std::size_t Capacity>
ArgumentList<Capacity> splitArguments(std::string_view text, const char* usage) {
  ArgumentList<Capacity> arguments(text);
  if (arguments.tooMany()) failOptionArguments(ConfigErrorText::tooManyArguments, usage);
  if (arguments.size() == 0) failOptionArguments(ConfigErrorText::tooFewArguments, usage);
  return arguments;
}

// Logger and value of the "[logger] value" options.
struct LoggerAndValue {
  std::string_view logger;
  std::string_view value;
};

LoggerAndValue loggerAndValue(const ArgumentList<2>& arguments, std::string_view currentName) {
  if (arguments.size() == 1) return {currentName, arguments[0]};
  return {arguments[0], arguments[1]};
}

// The record's key, told to the listener.
std::string recordPath(const ConfigurationRun& run, std::string_view logger) {
  std::string path = resolveLoggerPath(run, logger);
  if (run.listener != nullptr) run.listener->loggerNamed(path);
  return path;
}

LoggerOptions& recordOf(ConfigurationRun& run, std::string_view logger) { return run.records[recordPath(run, logger)]; }

void parseLevel(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<2>(argumentText, ConfigErrorText::levelUsage);
  const auto [logger, word] = loggerAndValue(arguments, run.currentName);
  const auto level = levelFromName(word);
  if (!level) {
    if (run.listener != nullptr) run.listener->unknownLevelWord(word);
    failOnArgument(word, ConfigErrorText::availableLevels);
  }
  recordOf(run, logger).level = *level;
}

void parseConsole(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<2>(argumentText, ConfigErrorText::consoleUsage);
  const auto [logger, value] = loggerAndValue(arguments, run.currentName);
  // "split" is an extension; the messages keep the interface's usage text.
  ConsoleOutput output = ConsoleOutput::Split;
  if (value != "split") {
    try {
      output = parseBoolean(value) ? ConsoleOutput::Both : ConsoleOutput::Off;
    } catch (const std::invalid_argument&) {
      failOnArgument(value, ConfigErrorText::consoleUsage);
    }
  }
  recordOf(run, logger).consoleOutput = output;
}

void parseConsoleColor(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<2>(argumentText, ConfigErrorText::consoleColorUsage);
  const auto [logger, value] = loggerAndValue(arguments, run.currentName);
  const auto color = consoleColorFromWord(value);
  if (!color) failOnArgument(value, ConfigErrorText::consoleColorUsage);
  recordOf(run, logger).consoleColor = *color;
}

void parseFormat(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<2>(argumentText, ConfigErrorText::formatUsage);
  const auto [logger, word] = loggerAndValue(arguments, run.currentName);
  const auto format = recordFormatFromName(word);
  if (!format) {
    if (run.listener != nullptr) run.listener->unknownFormatWord(word);
    failOnArgument(word, " for log-format option. Available formats: text, text-lf, json");
  }
  recordOf(run, logger).format = *format;
}

bool isBooleanWord(std::string_view word) {
  try {
    parseBoolean(word);
    return !word.empty();
  } catch (const std::invalid_argument&) {
    return false;
  }
}

// The identifier the outputs named in this run get: the log-name value, else
// (empty) the program's name.
std::string runIdentifier(const ConfigurationRun& run) {
  std::string_view name = run.logName;
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return std::string(name);
}

// "log-journald [logger] (on|off) [namespace]": with two words, the second
// tells the forms apart (a switch word: logger and switch).
void parseJournald(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<3>(argumentText, ConfigErrorText::journaldUsage);
  std::string_view logger = run.currentName;
  std::string_view value;
  std::string_view journalNamespace;
  if (arguments.size() == 1) {
    value = arguments[0];
  } else if (arguments.size() == 2 && isBooleanWord(arguments[1])) {
    logger = arguments[0];
    value = arguments[1];
  } else if (arguments.size() == 2) {
    value = arguments[0];
    journalNamespace = arguments[1];
  } else {
    logger = arguments[0];
    value = arguments[1];
    journalNamespace = arguments[2];
  }
  bool enabled = false;
  try {
    enabled = parseBoolean(value);
  } catch (const std::invalid_argument&) {
    failOnArgument(value, ConfigErrorText::journaldUsage);
  }
  if (!enabled && !journalNamespace.empty())
    failOptionArguments("A namespace goes only with 'on'", ConfigErrorText::journaldUsage);
  const std::string refusal = journalNamespaceRefusal(std::string(journalNamespace));
  if (!refusal.empty()) failOnArgument(journalNamespace, (" for log-journald option: " + refusal).c_str());
  std::optional<JournalTarget> target;
  if (enabled) target = JournalTarget{std::string(journalNamespace), runIdentifier(run)};
  recordOf(run, logger).journalOutput = std::move(target);
}

bool looksLikeSyslogTarget(std::string_view word) {
  return word == "off" || word.substr(0, 5) == "unix:" || word.find("://") != std::string_view::npos;
}

// "log-syslog [logger] (off|TARGET) [facility]": with two words, the first
// tells the forms apart (a target: target and facility).
void parseSyslog(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<3>(argumentText, ConfigErrorText::syslogUsage);
  std::string_view logger = run.currentName;
  std::string_view value;
  std::string_view facility;
  if (arguments.size() == 1) {
    value = arguments[0];
  } else if (arguments.size() == 2 && looksLikeSyslogTarget(arguments[0])) {
    value = arguments[0];
    facility = arguments[1];
  } else if (arguments.size() == 2) {
    logger = arguments[0];
    value = arguments[1];
  } else {
    logger = arguments[0];
    value = arguments[1];
    facility = arguments[2];
  }
  std::optional<SyslogTarget> target;
  if (value == "off") {
    if (!facility.empty()) failOptionArguments("A facility goes only with a target", ConfigErrorText::syslogUsage);
  } else {
    std::string refusal;
    target = parseSyslogTarget(value, facility, refusal);
    if (!target) throw InvalidConfigurationException("Invalid arguments for log-syslog option: " + refusal);
    target->appName = runIdentifier(run);
  }
  recordOf(run, logger).syslogOutput = std::move(target);
}

bool isRotationKeyword(std::string_view word) { return word == "rotate" || word == "rotate-on-open"; }

// log-file and log-important-file: the same forms, different fields.
struct FileOptionKind {
  std::string_view name;
  const char* usage;
  std::optional<std::string> LoggerOptions::*filename;
  std::optional<Rotation> LoggerOptions::*rotation;
};

constexpr FileOptionKind outputFileKind{Option::File, ConfigErrorText::fileUsage, &LoggerOptions::outputFilename,
                                        &LoggerOptions::outputRotation};
constexpr FileOptionKind importantFileKind{Option::ImportantFile, ConfigErrorText::importantFileUsage,
                                           &LoggerOptions::importantFilename, &LoggerOptions::importantRotation};

// One file option line, its forms told apart by the number of arguments.
struct FileOption {
  std::string_view logger;
  std::string_view filename;
  std::string_view keyword;  // empty: no rotation
  std::string_view size;     // empty: default
  std::string_view count;
};

FileOption fileOption(const ArgumentList<5>& a, std::string_view currentName, const char* usage) {
  const auto requireKeyword = [usage](std::string_view word) {
    if (!isRotationKeyword(word)) failOptionArguments(ConfigErrorText::invalidArguments, usage);
  };
  switch (a.size()) {
    case 1:
      return {currentName, a[0], {}, {}, {}};
    case 2:
      if (isRotationKeyword(a[1])) return {currentName, a[0], a[1], {}, {}};
      return {a[0], a[1], {}, {}, {}};
    case 3:
      requireKeyword(a[2]);
      return {a[0], a[1], a[2], {}, {}};
    case 4:
      requireKeyword(a[1]);
      return {currentName, a[0], a[1], a[2], a[3]};
    default:
      requireKeyword(a[2]);
      return {a[0], a[1], a[2], a[3], a[4]};
  }
}

void parseFileOption(ConfigurationRun& run, std::string_view argumentText, const FileOptionKind& kind) {
  const auto arguments = splitArguments<5>(argumentText, kind.usage);
  const FileOption option = fileOption(arguments, run.currentName, kind.usage);
  const std::string path = recordPath(run, option.logger);
  if (run.listener != nullptr) {
    run.listener->logFileNamed(kind.name, path, option.filename);
    if (!option.keyword.empty()) run.listener->rotationWritten(kind.name, path, option.size, option.count);
  }
  std::optional<Rotation> rotation;
  if (!option.keyword.empty()) {
    rotation = Rotation{defaultRotationSize, defaultRotationCount, option.keyword == "rotate-on-open"};
    if (!option.size.empty()) {
      rotation->maxSize = parseSize(option.size, kind.name);
      rotation->maxFiles = parseWholeNumber(option.count, kind.name);
    }
  }
  LoggerOptions& record = run.records[path];
  record.*kind.filename = std::string(option.filename);
  // Without a keyword an earlier rotation of the same run stays.
  if (rotation) record.*kind.rotation = rotation;
}

void parseConfigFile(ConfigurationRun& run, std::string_view argumentText) {
  const auto arguments = splitArguments<2>(argumentText, ConfigErrorText::configFileUsage);
  if (arguments.size() == 2 && arguments[1] != "optional")
    failOptionArguments(ConfigErrorText::invalidArguments, ConfigErrorText::configFileUsage);
  readConfigFile(run, arguments[0], arguments.size() == 2);
}

std::string_view trimLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(lineTrimCharacters);
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(lineTrimCharacters);
  return line.substr(first, last - first + 1);
}

void parseLine(ConfigurationRun& run, std::size_t number, std::string_view line) {
  if (run.listener != nullptr) run.listener->lineStarted(number, line);
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) {
    parseOption(run, line, {});
  } else {
    parseOption(run, line.substr(0, space), line.substr(space + 1));
  }
}

}  // namespace

void parseOptions(ConfigurationRun& run, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (run.currentName.empty() || run.currentName.front() != '/') run.currentName.insert(0, 1, '/');
  for (std::size_t number = 1; !text.empty(); ++number) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimLine(text.substr(0, end));
    if (!line.empty()) parseLine(run, number, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void parseOption(ConfigurationRun& run, std::string_view name, std::string_view argumentText) {
  if (name == Option::Level) {
    parseLevel(run, argumentText);
  } else if (name == Option::Console) {
    parseConsole(run, argumentText);
  } else if (name == Option::ConsoleColor) {
    parseConsoleColor(run, argumentText);
  } else if (name == Option::File) {
    parseFileOption(run, argumentText, outputFileKind);
  } else if (name == Option::ImportantFile) {
    parseFileOption(run, argumentText, importantFileKind);
  } else if (name == Option::Format) {
    parseFormat(run, argumentText);
  } else if (name == Option::Journald) {
    parseJournald(run, argumentText);
  } else if (name == Option::Syslog) {
    parseSyslog(run, argumentText);
  } else if (name == Option::ConfigFile) {
    parseConfigFile(run, argumentText);
  } else if (name == Option::Name) {
    run.currentName = std::string(argumentText);
    run.logName = std::string(argumentText);
  } else if (name == Option::EnforceInit) {
    run.enforceInit = parseBoolean(argumentText);
  } else if (name == Option::CrashHandler) {
    run.crashHandler = parseBoolean(argumentText);
  } else if (name == Option::AutoConfigFile) {
    run.autoConfigFile = parseBoolean(argumentText);
  } else if (run.listener != nullptr) {
    run.listener->unknownOption(name);
  }
}

bool parseBoolean(std::string_view text) {
  if (text.empty() || text == "true" || text == "on" || text == "1") return true;
  if (text == "false" || text == "off" || text == "0") return false;
  throw std::invalid_argument(ConfigErrorText::invalidBoolean);
}

std::string resolveLoggerPath(const ConfigurationRun& run, std::string_view path) {
  const std::string& current = run.currentName;
  if (!path.empty() && path.front() == '/') return std::string(path);
  std::string result;
  if (path == current) {
    result = "/";
  } else if (!current.empty() && current != "/") {
    if (current.front() != '/') result = "/";
    result.append(current).append("/");
  } else {
    result = "/";
  }
  return result.append(path);
}

}  // namespace QuorvixLog
