#include "config/ConfiguredSettings.h"

#include "config/ExecutableDirectory.h"
#include "tree/LoggerImpl.h"

namespace QuorvixLog {
namespace {

template <class Field>
void takeIfMissing(std::optional<Field>& stored, const std::optional<Field>& incoming) {
  if (!stored && incoming) stored = incoming;
}

void mergeMissingFields(LoggerSettings& stored, const LoggerSettings& incoming) {
  takeIfMissing(stored.level, incoming.level);
  takeIfMissing(stored.consoleOutput, incoming.consoleOutput);
  takeIfMissing(stored.outputFilename, incoming.outputFilename);
  takeIfMissing(stored.outputRotation, incoming.outputRotation);
  takeIfMissing(stored.messageCallback, incoming.messageCallback);
  takeIfMissing(stored.importantFilename, incoming.importantFilename);
  takeIfMissing(stored.importantRotation, incoming.importantRotation);
}

}  // namespace

ConfiguredSettingsMap& configuredSettings() {
  static ConfiguredSettingsMap store;
  return store;
}

void applyRun(const ConfigurationRun& run) {
  for (const auto& [path, settings] : run.records) applyConfiguredSettings(path, settings);
}

void applyConfiguredSettings(const std::string& path, const LoggerSettings& incoming) {
  LoggerSettings& stored = configuredSettings()[path];
  mergeMissingFields(stored, incoming);
  // Applied from a copy: the setters run client code (file headers, callbacks)
  // while the store stays untouched.
  const LoggerSettings merged = stored;
  if (const LoggerImpl::Ptr node = findLogger(path)) applySettingsToLogger(*node, merged);
}

void applySettingsToLogger(LoggerImpl& node, const LoggerSettings& settings) {
  constexpr bool nonRecursive = false;
  if (settings.level) node.setLogLevel(*settings.level, nonRecursive);
  if (settings.consoleOutput) node.setConsoleOutputEnabled(*settings.consoleOutput, nonRecursive);
  if (settings.messageCallback) node.setMessageCallback(*settings.messageCallback, nonRecursive);
  // Stored as written; "{EXE_DIR}/" is expanded only on the way to the sinks.
  if (settings.outputFilename) {
    const std::string filename = expandLogFileName(*settings.outputFilename);
    if (const auto& rotation = settings.outputRotation) {
      node.setRotatingOutputFilename(filename, rotation->maxSize, rotation->maxFiles,
                                     rotation->rotateOnOpen, nonRecursive);
    } else {
      node.setOutputFilename(filename, nonRecursive);
    }
  }
  if (settings.importantFilename) {
    const std::string filename = expandLogFileName(*settings.importantFilename);
    // Without rotation values the plain important file: a rotation of size 0
    // would only be refused.
    if (const auto& rotation = settings.importantRotation) {
      node.setImportantRotatingOutputFilename(filename, rotation->maxSize,
                                              rotation->maxFiles, rotation->rotateOnOpen, nonRecursive);
    } else {
      node.setImportantOutputFilename(filename, nonRecursive);
    }
  }
}

void applyStoredSettings(LoggerImpl& node) {
  const ConfiguredSettingsMap& store = configuredSettings();
  const auto found = store.find(node.fullyQualifiedName());
  if (found == store.end()) return;
  const LoggerSettings stored = found->second;
  applySettingsToLogger(node, stored);
}

}  // namespace QuorvixLog
