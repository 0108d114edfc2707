// The state of one configuration call: what its option texts and files said,
// per logger path, before anything reaches the tree.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "outputs/callback/MessageCallback.h"

namespace QuorvixLog {

class ParseListener;

// Independent optional fields; an absent field says nothing about its setting.
struct LoggerOptions {
  std::optional<LogLevel> level;
  std::optional<bool> consoleOutput;
  std::optional<std::string> outputFilename;  // exactly as written
  std::optional<Rotation> outputRotation;
  // No option fills this one; it is merged and applied like the others.
  std::optional<MessageCallback> messageCallback;
  // log-important-file, our option.
  std::optional<std::string> importantFilename;  // exactly as written
  std::optional<Rotation> importantRotation;
};

struct ConfigurationRun {
  std::map<std::string, LoggerOptions> records;  // keyed by absolute logger path
  bool enforceInit = false;
  bool autoConfigFile = true;
  // log-crash-handler, our option: absent leaves the handler as it is.
  std::optional<bool> crashHandler;
  std::string currentName = "/";
  std::vector<std::filesystem::path> filesRead;  // absolute, in reading order
  ParseListener* listener = nullptr;             // only the checker sets one
};

}  // namespace QuorvixLog
