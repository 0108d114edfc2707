// A path back to a narrow file name, the inverse of pathFromNarrow.
#pragma once

#include <filesystem>
#include <string>

namespace QuorvixLog::Platform {

// The path's name in the narrow encoding that pathFromNarrow reads. Throws
// std::system_error when a character has no narrow form.
std::string narrowFromPath(const std::filesystem::path& path);

}  // namespace QuorvixLog::Platform
