// Whether the process is ending while the library's static objects go away.
#pragma once

namespace QuorvixLog::Platform {

// Windows: true once ExitProcess has ended every other thread (the DLL is
// told to detach for the process's end), so a lock such a thread held is
// never released. Linux: always false; exit leaves other threads running,
// and they release what they hold.
bool processIsEnding() noexcept;

}  // namespace QuorvixLog::Platform
