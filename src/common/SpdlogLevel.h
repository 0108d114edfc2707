// Level numbers go to spdlog unchanged: its level type has int underneath, so
// every 32-bit number is a valid value and threshold.
#pragma once

#include <spdlog/common.h>

#include "common/LogLevels.h"

namespace QuorvixLog {

inline spdlog::level::level_enum spdlogLevel(LogLevel level) { return static_cast<spdlog::level::level_enum>(level); }

}  // namespace QuorvixLog
