// The callable behind a message callback setting.
#pragma once

#include <functional>

#include "outputs/callback/LogEntry.h"

namespace QuorvixLog {

using MessageCallback = std::function<void(const LogEntry&)>;

}  // namespace QuorvixLog
