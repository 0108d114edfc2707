// The limits on logger names (common/Limits.h), checked before anything is
// split, copied or made, so that an overlong name costs one pass over it.
#pragma once

#include <string_view>

namespace QuorvixLog {

// For a name as the name-based operations take it: throws
// InvalidNameException when its fully qualified form would be longer than
// maxNameLength bytes or have more than maxNameDepth components.
void checkNameLimits(std::string_view name);

// The refusals, naming the start of the name and the limit.
[[noreturn]] void throwNameTooLong(std::string_view name);
[[noreturn]] void throwNameTooDeep(std::string_view name);

}  // namespace QuorvixLog
