// The one process-wide flusher: about once a second it writes out every log
// file that holds buffered lines, so that nothing waits in memory longer.
//
// It starts with the first buffered line (never from a static constructor)
// and is stopped and joined by stopFlusher (the last QX_LOG_Deinit) and, on
// Linux, when the library is unloaded or the process exits, where every
// file's buffer is written out a last time. On Windows the flusher keeps
// the DLL loaded while it runs (a client that unloads without QX_LOG_Deinit
// leaves the DLL in memory until the process ends), so its thread never
// runs unloaded code. Around fork every file's lock is held, so a child
// starts with free file locks; it drops the parent's buffered lines (the
// parent writes them) and its flusher starts again with its first line.
#pragma once

namespace QuorvixLog::Files {

class LogFile;

void registerWithFlusher(LogFile& file);
void unregisterFromFlusher(LogFile& file) noexcept;
// Cheap when the flusher runs already.
void ensureFlusherRunning();
// Stops and joins the thread, then writes out every file once.
void stopFlusher() noexcept;

}  // namespace QuorvixLog::Files
