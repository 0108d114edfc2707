/*
 * Accepts only a slash; Linux allows a backslash within names.
 */
#include "platform/PathSeparator.h"

namespace QuorvixLog::Platform {

bool isPathSeparator(char c) { return c == '/'; }

}  // namespace QuorvixLog::Platform
