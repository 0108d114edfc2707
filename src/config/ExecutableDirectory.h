// The directory that "{EXE_DIR}/" in a configuration file name stands for.
#pragma once

#include <filesystem>

namespace QuorvixLog {

// The parent of the process's executable file (for one directly in a root,
// the root), or the empty path when the executable is unknown; names joined
// to the empty path stay relative to the working directory.
std::filesystem::path getExecutableDirectory();

// Makes getExecutableDirectory answer directory from now on, for a tool that
// checks the configuration of a program living elsewhere. Call it before any
// configuration is read; the library itself never does.
void overrideExecutableDirectory(std::filesystem::path directory);

}  // namespace QuorvixLog
