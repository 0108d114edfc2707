#include "platform/FileKey.h"

#include "platform/FileAccess.h"

namespace QuorvixLog::Platform {

// Linux names are case-sensitive bytes.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path) { return absolutePath(path).native(); }

}  // namespace QuorvixLog::Platform
