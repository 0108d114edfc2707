// The full file name of the process's main executable (not of this library).
#pragma once

#include <filesystem>

namespace QuorvixLog::Platform {

// Empty when the system cannot tell. On Windows read through the wide API,
// long paths included.
std::filesystem::path executablePath();

}  // namespace QuorvixLog::Platform
