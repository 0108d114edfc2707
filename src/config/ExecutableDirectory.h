// The directory that "{EXE_DIR}/" in a configuration file name stands for.
#pragma once

#include <filesystem>

namespace QuorvixLog {

// The parent of the process's executable file (for one directly in a root,
// the root), or the empty path when the executable is unknown; names joined
// to the empty path stay relative to the working directory.
std::filesystem::path getExecutableDirectory();

}  // namespace QuorvixLog
