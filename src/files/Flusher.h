// The one process-wide flusher: about once a second it writes out every log
// file that holds buffered lines, so that nothing waits in memory longer.
//
// It starts with the first buffered line (never from a static constructor)
// and is stopped and joined by stopFlusher: at the last QX_LOG_Deinit and
// at unload, before the library's process-wide state is released. At process
// exit it is left running over state that nothing destroys (the exit hook
// writes out every file). On Windows the flusher keeps the DLL loaded while
// it runs (a client that unloads without QX_LOG_Deinit leaves the DLL in
// memory until the process ends), so its thread never runs unloaded code.
// Around fork the file sinks' and files' locks are held,
// so a child starts with them free; it drops the parent's buffered lines (the
// parent writes them) and its flusher starts again with its first line.
#pragma once

#include <mutex>

namespace QuorvixLog::Files {

class LogFile;

void registerWithFlusher(LogFile& file);
void unregisterFromFlusher(LogFile& file) noexcept;
// The lock of a sink that writes into a LogFile, held around fork with the
// files' own.
void registerSinkLock(std::mutex& sinkLock);
void unregisterSinkLock(std::mutex& sinkLock) noexcept;
// One atomic read when the flusher runs already; never waits for a lock, so
// it may be called with a sink's and a file's lock held.
void ensureFlusherRunning();
// Writes out every file that holds buffered lines, waiting for each file's
// lock: the flusher's round, and the exit hook.
void writeOutEveryFile() noexcept;
// Stops and joins the thread, then writes out every file once.
void stopFlusher() noexcept;
// Windows, at the end of the process with the other threads killed: writes
// out every file whose lock is free (the flusher's included), waits for none.
void writeOutWithoutWaiting() noexcept;
// At unload, after every file is gone: stops the flusher and deletes its
// state. A file made later would find a fresh state.
void releaseFlusherState() noexcept;

}  // namespace QuorvixLog::Files
