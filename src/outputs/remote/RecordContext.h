// What the remote outputs put beside a record's own data: the syslog
// severity of its level, the program's name, the host's name, the name of
// the thread that logged it.
#pragma once

#include <cstdint>
#include <string>

#include "common/LogLevels.h"

namespace QuorvixLog::Remote {

// Our levels as syslog severities (RFC 5424), for PRI and the journal's
// PRIORITY: verbose, trace, debug 7 (debug); info 6 (informational); meta 5
// (notice); warning 4; error 3; critical 2. Other values 7.
int syslogSeverity(LogLevel level) noexcept;

// The main executable's file name without a trailing ".exe"; "QuorvixLog"
// when the system cannot tell. Read once.
const std::string& programName();
// The host's name as the system tells it; read once.
const std::string& hostNameOnce();

// The name a thread was given (QX_LOG_SetThreadName), copied into name;
// false when it has none. The metadata store answers, through a callable the
// library installs while it loads (src/interface/LoadTimeWiring.cpp);
// without one no thread has a name.
using ThreadNameSource = bool (*)(std::uint64_t threadId, std::string& name);
void installThreadNameSource(ThreadNameSource source) noexcept;
bool threadNameOf(std::uint64_t threadId, std::string& name);

}  // namespace QuorvixLog::Remote
