// The crash handler (log-crash-handler): at a fatal event of the process (a
// fatal signal or a termination request, an unhandled Windows exception, a
// console close, std::terminate) every log file's buffered lines are written
// out and a record of level critical naming the event, the thread and the
// stack is appended to every open log file; then the event takes its course
// (the previous handler, or the process ends as it would have).
//
// What the handler may do there: no allocation, no lock taken without a
// bound. The locks it meets (the open files' registry, each file's) are
// waited for until lockWait after the event, together, then passed by.
#pragma once

#include <chrono>

namespace QuorvixLog::Crash {

// The bound on all waiting for locks at one event, from its start.
constexpr std::chrono::milliseconds lockWait{500};

// On installs the handlers once (later calls do nothing), off removes them
// and puts back the previous ones. Callers serialise the calls (the library
// lock, or unload). Throws std::system_error when the system refuses.
void setCrashHandler(bool on);
void removeCrashHandler() noexcept;

}  // namespace QuorvixLog::Crash
