// The full file name of the process's main executable (not of this library).
#pragma once

#include <filesystem>

namespace QuorvixLog::Platform {

// Empty when the system cannot tell. On Windows a name of 1024 wide
// characters or more also counts as unknown.
std::filesystem::path executablePath();

}  // namespace QuorvixLog::Platform
