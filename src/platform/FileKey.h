// The key under which the library shares one writer per log file: names that
// spell one file differently ("logs/a.log", "./logs/a.log", "LOGS\A.LOG" on
// Windows) give one key.
#pragma once

#include <filesystem>
#include <string>

namespace QuorvixLog::Platform {

// The absolute, lexically normal path (links not followed), folded to one
// case where the file system ignores case. Throws as absolutePath does.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path);

}  // namespace QuorvixLog::Platform
