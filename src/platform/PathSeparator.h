// Which characters separate the components of a file name here.
#pragma once

namespace QuorvixLog::Platform {

// "/" everywhere; on Windows "\" as well.
bool isPathSeparator(char c);

}  // namespace QuorvixLog::Platform
