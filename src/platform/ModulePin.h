// Keeps the library's own module loaded while a thread of the library runs
// in it, where the system would otherwise unmap the code under that thread.
#pragma once

namespace QuorvixLog::Platform {

// Windows: adds a reference to the DLL, so FreeLibrary by the client cannot
// unload it; returns true. Linux: does nothing and returns false, because
// the library's unload handlers (static destructors) run before its code is
// unmapped and can stop the thread there.
bool pinOwnModule() noexcept;
// Gives back the reference pinOwnModule added (nothing on Linux). Never the
// last reference while a client still holds the library.
void unpinOwnModule() noexcept;

}  // namespace QuorvixLog::Platform
