// Configuration files: option text read from a file into a run.
#pragma once

#include <string_view>

#include "config/ConfigurationRun.h"

namespace QuorvixLog {

// The name of the file that initialisation reads next to the executable.
constexpr std::string_view automaticConfigFileName = "{EXE_DIR}/QuorvixLog.cfg";

// Reads one file into run and parses it with parseOptions, in this order:
//  1. more than 100 files already read in the run: InvalidConfigurationException
//     "Too many configuration files" (also for optional and missing files);
//  2. a leading "{EXE_DIR}/" (on Windows also "{EXE_DIR}\") stands for
//     getExecutableDirectory(); the rest is joined to it (an absolute rest
//     replaces it), see pathOfFileName;
//  3. the path is made absolute against the working directory, lexically;
//  4. a path already in run.filesRead: "Circular configuration files";
//  5. absent: returns quietly when optional, else "Log configuration file
//     \"<name>\" not found";
//  6. not openable (a directory, a device, no permission, a loop of symbolic
//     links): "Failed to open log configuration file \"<name>\"";
//  7. larger than maxConfigFileSize (common/Limits.h): "Log configuration
//     file \"<name>\" is larger than the limit of 1048576 bytes"; a read
//     error: "Failed to read log configuration file \"<name>\"";
//  8. the path is appended to run.filesRead;
//  9. the contents, up to their first NUL, go through parseOptions; a byte
//     order mark is not skipped.
// <name> is the name exactly as passed. Failures of the file system's own
// queries are std::filesystem::filesystem_error ("exists", "absolute") or
// std::system_error (name conversion).
void readConfigFile(ConfigurationRun& run, std::string_view name, bool optional);

}  // namespace QuorvixLog
