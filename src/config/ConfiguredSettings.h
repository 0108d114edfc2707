// The process-wide store of configured settings and how a configuration run
// reaches the tree. Everything here runs with libraryMutex held.
//
// For each logger path and each setting the first configured value wins for
// the life of the process. Applying a path always sets the whole stored
// record on an existing logger again, so a later run that mentions the path
// overrides what clients changed through the per-logger setters in between.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "config/ConfigurationRun.h"

namespace QuorvixLog {

class LoggerImpl;

// Keyed by absolute logger path, compared byte for byte; only grows.
using ConfiguredSettingsMap = std::map<std::string, LoggerSettings, std::less<>>;
ConfiguredSettingsMap& configuredSettings();

// Applies every record of the run through applyConfiguredSettings. The first
// error ends it: records before stay stored and applied, later ones are not
// stored.
void applyRun(const ConfigurationRun& run);

// Merges incoming into the stored record of path (fields the store lacks are
// taken from incoming, the others stay), then applies the merged record to the
// logger of path if it exists.
void applyConfiguredSettings(const std::string& path, const LoggerSettings& incoming);

// Sets each field present in settings on the node through the non-recursive
// setters, in the order level, console, message callback, output file,
// important file.
void applySettingsToLogger(LoggerImpl& node, const LoggerSettings& settings);

// Applies the stored record of the node's fully qualified name, if any. The
// tree calls it for every node it makes below the root.
void applyStoredSettings(LoggerImpl& node);

}  // namespace QuorvixLog
