// The process-wide store of configured settings and how a configuration run
// reaches the tree. Everything here runs with libraryMutex held.
//
// For each logger path and each setting the first configured value that
// applies wins for the life of the process: a value whose setter fails (a
// file that cannot be opened) is dropped from the store again, so that a
// corrected configuration or the next creation of the logger works. Applying a path always sets the whole stored
// record on an existing logger again, so a later run that mentions the path
// overrides what clients changed through the per-logger setters in between.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "config/ConfigurationRun.h"

namespace QuorvixLog {

class LoggerNode;

// Keyed by absolute logger path, compared byte for byte. Grows, except for
// the values that failed to apply.
using ConfiguredSettingsMap = std::map<std::string, LoggerOptions, std::less<>>;
ConfiguredSettingsMap& configuredSettings();

// Applies every record of the run through applyConfiguredSettings. The first
// error ends it: records before stay stored and applied, later ones are not
// stored.
void applyRun(const ConfigurationRun& run);

// Merges incoming into the stored record of path (fields the store lacks are
// taken from incoming, the others stay), then applies the merged record to the
// logger of path if it exists. When the path cannot be looked up, the store
// is left as it was; when a setter fails, its field leaves the store.
void applyConfiguredSettings(const std::string& path, const LoggerOptions& incoming);

// Applies the stored record of the node's fully qualified name, if any. The
// tree calls it for every node it makes below the root. A field whose setter
// fails leaves the store before the creation fails.
void applyStoredSettings(LoggerNode& node);

}  // namespace QuorvixLog
