// A path back to a narrow file name, the inverse of pathFromNarrow.
#pragma once

#include <filesystem>
#include <string>

namespace QuorvixLog::Platform {

// The path's name as narrow text that pathFromNarrow reads back to the same
// path: its bytes on Linux, UTF-8 on Windows. Throws std::system_error when
// the name has no such form (on Windows an unpaired surrogate).
std::string narrowFromPath(const std::filesystem::path& path);

}  // namespace QuorvixLog::Platform
