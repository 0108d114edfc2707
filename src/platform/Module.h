// The library's own module: keeping it loaded while a thread of the library
// runs in it, where the system would otherwise unmap the code under that
// thread. On Windows the same file holds the DLL entry point (the process
// detach tells exit from unload, see Process.h) and the release, at
// FreeLibrary, of what the runtimes linked into the DLL would keep until the
// process ends; neither is called from the library.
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
