#include "platform/NarrowPath.h"

namespace QuorvixLog::Platform {

// Linux names are bytes both ways.
std::string narrowFromPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace QuorvixLog::Platform
