/*
 * Accepts both slashes, since Windows paths may use either one.
 */
#include "platform/PathSeparator.h"

namespace QuorvixLog::Platform {

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace QuorvixLog::Platform
