// The state of one configuration call: what its option texts and files said,
// per logger path, before anything reaches the tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LogLevels.h"
#include "tree/MessageCallback.h"

namespace QuorvixLog {

struct RotationSettings {
  std::uint64_t maxSize = 0;   // bytes
  std::uint64_t maxFiles = 0;  // files kept besides the current one
  bool rotateOnOpen = false;
};

// Independent optional fields; an absent field says nothing about its setting.
struct LoggerSettings {
  std::optional<LogLevel> level;
  std::optional<bool> consoleOutput;
  std::optional<std::string> outputFilename;  // exactly as written
  std::optional<RotationSettings> outputRotation;
  // No option fills these; they are merged and applied like the others.
  std::optional<MessageCallback> messageCallback;
  std::optional<std::string> importantFilename;
  std::optional<RotationSettings> importantRotation;
};

struct ConfigurationRun {
  std::map<std::string, LoggerSettings> records;  // keyed by absolute logger path
  bool enforceInit = false;
  bool autoConfigFile = true;
  std::string currentName = "/";
  std::vector<std::filesystem::path> filesRead;  // absolute, in reading order
};

}  // namespace QuorvixLog
