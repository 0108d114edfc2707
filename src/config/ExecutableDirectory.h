// The directory that "{EXE_DIR}/" at the start of a file name stands for, in
// configuration file names and (an extension to interface 2.8.1) in the log file names of the
// option language.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace QuorvixLog {

// The parent of the process's executable file (for one directly in a root,
// the root), or the empty path when the executable is unknown; names joined
// to the empty path stay relative to the working directory.
std::filesystem::path getExecutableDirectory();

// Makes getExecutableDirectory answer directory from now on, for a tool that
// checks the configuration of a program living elsewhere. Call it before any
// configuration is read; the library itself never does.
void overrideExecutableDirectory(std::filesystem::path directory);

// The rest of name after a leading "{EXE_DIR}" and a separator: "/", and on
// Windows "\" as well (case-sensitive, only at the very start). Nothing when
// the name does not start so.
std::optional<std::string_view> afterExecutableDirectoryPrefix(std::string_view name);

// The name as a path, a leading prefix replaced by getExecutableDirectory()
// (a rest that is itself absolute replaces the directory). Throws
// std::system_error when the name cannot be converted.
std::filesystem::path pathOfFileName(std::string_view name);

// A log file name for the file sinks: with a leading prefix, the narrow name
// of pathOfFileName; any other name unchanged.
std::string expandLogFileName(std::string_view name);

}  // namespace QuorvixLog
