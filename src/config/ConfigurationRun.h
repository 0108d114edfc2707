// The state of one configuration call: what its option texts and files said,
// per logger path, before anything reaches the tree.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConsoleChoices.h"
#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "outputs/callback/MessageCallback.h"
#include "outputs/format/RecordFormat.h"
#include "outputs/journal/JournalOutput.h"
#include "outputs/syslog/SyslogTarget.h"

namespace QuorvixLog {

class ParseListener;

// Independent optional fields; an absent field says nothing about its setting.
struct LoggerOptions {
  std::optional<LogLevel> level;
  std::optional<ConsoleOutput> consoleOutput;  // split is an extension
  std::optional<std::string> outputFilename;  // exactly as written
  std::optional<Rotation> outputRotation;
  // No option fills this one; it is merged and applied like the others.
  std::optional<MessageCallback> messageCallback;
  // log-important-file, an extension to interface 2.8.1.
  std::optional<std::string> importantFilename;  // exactly as written
  std::optional<Rotation> importantRotation;
  // log-console-color, an extension to interface 2.8.1.
  std::optional<ConsoleColor> consoleColor;
  // log-format, an extension to interface 2.8.1.
  std::optional<RecordFormat> format;
  // log-journald and log-syslog, extensions to interface 2.8.1; an empty target inside is "off".
  std::optional<std::optional<JournalTarget>> journalOutput;
  std::optional<std::optional<SyslogTarget>> syslogOutput;
};

struct ConfigurationRun {
  std::map<std::string, LoggerOptions> records;  // keyed by absolute logger path
  bool enforceInit = false;
  bool autoConfigFile = true;
  // log-crash-handler, an extension to interface 2.8.1: absent leaves the handler as it is.
  std::optional<bool> crashHandler;
  std::string currentName = "/";
  // The last log-name value as written: the journal's and syslog's
  // identifier for the outputs the run names after it (else the program's).
  std::string logName;
  std::vector<std::filesystem::path> filesRead;  // absolute, in reading order
  ParseListener* listener = nullptr;             // only the checker sets one
};

}  // namespace QuorvixLog
