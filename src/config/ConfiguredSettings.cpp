#include "config/ConfiguredSettings.h"

#include <optional>

#include "common/Lasting.h"
#include "config/ExecutableDirectory.h"
#include "tree/LoggerNode.h"

namespace QuorvixLog {
namespace {

template <class Field>
void takeIfMissing(std::optional<Field>& stored, const std::optional<Field>& incoming) {
  if (!stored && incoming) stored = incoming;
}

void mergeMissingFields(LoggerOptions& stored, const LoggerOptions& incoming) {
  takeIfMissing(stored.level, incoming.level);
  takeIfMissing(stored.consoleOutput, incoming.consoleOutput);
  takeIfMissing(stored.outputFilename, incoming.outputFilename);
  takeIfMissing(stored.outputRotation, incoming.outputRotation);
  takeIfMissing(stored.messageCallback, incoming.messageCallback);
  takeIfMissing(stored.importantFilename, incoming.importantFilename);
  takeIfMissing(stored.importantRotation, incoming.importantRotation);
  takeIfMissing(stored.consoleColor, incoming.consoleColor);
  takeIfMissing(stored.format, incoming.format);
  takeIfMissing(stored.journalOutput, incoming.journalOutput);
  takeIfMissing(stored.syslogOutput, incoming.syslogOutput);
}

// The fields applyFields sets, in its order.
enum class SettingField {
  None,
  Format,
  Level,
  ConsoleColor,
  ConsoleOutput,
  MessageCallback,
  OutputFile,
  ImportantFile,
  Journal,
  Syslog
};

void forgetField(LoggerOptions& settings, SettingField field) {
  switch (field) {
    case SettingField::None:
      break;
    case SettingField::Format:
      settings.format.reset();
      break;
    case SettingField::Level:
      settings.level.reset();
      break;
    case SettingField::ConsoleColor:
      settings.consoleColor.reset();
      break;
    case SettingField::ConsoleOutput:
      settings.consoleOutput.reset();
      break;
    case SettingField::MessageCallback:
      settings.messageCallback.reset();
      break;
    case SettingField::OutputFile:
      settings.outputFilename.reset();
      settings.outputRotation.reset();
      break;
    case SettingField::ImportantFile:
      settings.importantFilename.reset();
      settings.importantRotation.reset();
      break;
    case SettingField::Journal:
      settings.journalOutput.reset();
      break;
    case SettingField::Syslog:
      settings.syslogOutput.reset();
      break;
  }
}

// Sets each field present in settings on the node through the non-recursive
// setters, in the order format (first, so that the files open in it), level,
// console colour, console, message callback, output file, important file,
// journal, syslog, telling in reached which field it was setting when a
// setter threw.
void applyFields(LoggerNode& node, const LoggerOptions& settings, SettingField& reached) {
  constexpr bool nonRecursive = false;
  if (settings.format) {
    reached = SettingField::Format;
    node.setFormat(*settings.format, nonRecursive);
  }
  if (settings.level) {
    reached = SettingField::Level;
    node.setLogLevel(*settings.level, nonRecursive);
  }
  if (settings.consoleColor) {
    reached = SettingField::ConsoleColor;
    node.setConsoleColor(*settings.consoleColor, nonRecursive);
  }
  if (settings.consoleOutput) {
    reached = SettingField::ConsoleOutput;
    node.setConsoleOutput(*settings.consoleOutput, nonRecursive);
  }
  if (settings.messageCallback) {
    reached = SettingField::MessageCallback;
    node.setMessageCallback(*settings.messageCallback, nonRecursive);
  }
  // Stored as written; "{EXE_DIR}/" is expanded only on the way to the sinks.
  if (settings.outputFilename) {
    reached = SettingField::OutputFile;
    node.setOutputFile(expandLogFileName(*settings.outputFilename), settings.outputRotation, nonRecursive);
  }
  if (settings.importantFilename) {
    reached = SettingField::ImportantFile;
    node.setImportantFile(expandLogFileName(*settings.importantFilename), settings.importantRotation, nonRecursive);
  }
  if (settings.journalOutput) {
    reached = SettingField::Journal;
    node.setJournalOutput(*settings.journalOutput, nonRecursive);
  }
  if (settings.syslogOutput) {
    reached = SettingField::Syslog;
    node.setSyslogOutput(*settings.syslogOutput, nonRecursive);
  }
  reached = SettingField::None;
}

// Applies the stored record of path to node. A value that fails to apply is
// not kept: it leaves the store before the error goes on, so that a later
// configuration of the path can store another value and a later creation of
// the logger works. The values set before it stay set and stored.
void applyStoredRecord(const std::string& path, LoggerNode& node, const LoggerOptions& stored) {
  SettingField reached = SettingField::None;
  try {
    applyFields(node, stored, reached);
  } catch (...) {
    ConfiguredSettingsMap& store = configuredSettings();
    const auto entry = store.find(path);
    if (entry != store.end()) forgetField(entry->second, reached);
    throw;
  }
}

}  // namespace

ConfiguredSettingsMap& configuredSettings() {
  static Lasting<ConfiguredSettingsMap> store;
  return *store;
}

void applyRun(const ConfigurationRun& run) {
  for (const auto& [path, settings] : run.records) applyConfiguredSettings(path, settings);
}

// A path that cannot be looked up (an empty component, a name past the
// limits) keeps nothing of this record either: the store goes back to what it
// held before.
void applyConfiguredSettings(const std::string& path, const LoggerOptions& incoming) {
  ConfiguredSettingsMap& store = configuredSettings();
  auto entry = store.find(path);
  const bool isNew = entry == store.end();
  std::optional<LoggerOptions> before;
  if (isNew) {
    entry = store.emplace(path, LoggerOptions{}).first;
  } else {
    before = entry->second;
  }
  mergeMissingFields(entry->second, incoming);
  // Applied from a copy: the setters run client code (file headers, callbacks)
  // while the store stays untouched.
  const LoggerOptions merged = entry->second;
  LoggerNode::Ptr node;
  try {
    node = findLogger(path);
  } catch (...) {
    if (isNew) {
      store.erase(path);
    } else {
      store.find(path)->second = std::move(*before);
    }
    throw;
  }
  if (node) applyStoredRecord(path, *node, merged);
}

void applyStoredSettings(LoggerNode& node) {
  const ConfiguredSettingsMap& store = configuredSettings();
  const std::string path(node.fullyQualifiedName());
  const auto found = store.find(path);
  if (found == store.end()) return;
  const LoggerOptions stored = found->second;
  applyStoredRecord(path, node, stored);
}

}  // namespace QuorvixLog
