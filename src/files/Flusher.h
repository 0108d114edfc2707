// The one process-wide flusher: about once a second it writes out every open
// log file (OpenFiles.h) that holds buffered lines, so that nothing waits in
// memory longer.
//
// It also merges the threads' lanes into their files and writes a file's
// full buffers soon after the file hands them over (LogFile.h), so that the
// callers do not wait for the disk: it looks for them every 30 microseconds
// while they come (a lane past a quarter full calls for it as a hand-over
// does), at once when more came while it wrote, and sleeps once none came
// for 20 ms.
//
// It starts with the first buffered line (never from a static constructor)
// and is stopped and joined by stopFlusher (at the last QX_LOG_Deinit and at
// unload); at exit it is left running; on Windows it keeps the DLL loaded
// while it runs; a forked child gives up the parent's flusher and starts its
// own with its first line. Why: docs/architecture.md, "Exit and unload". Its lock, workerMutex, comes first in the lock
// order of OpenFiles.h.
#pragma once

namespace QuorvixLog::Files {

// One atomic read when the flusher runs already; never waits for a lock, so
// it may be called with a sink's and a file's lock held.
void ensureFlusherRunning();
// A file handed a full buffer over, or a lane fills: the flusher writes or
// merges within about 30 microseconds. While buffers keep coming that costs two atomic
// operations; only the first after a quiet while wakes the flusher, taking
// wakeMutex, the last lock of the order.
void wakeFlusher() noexcept;
// Stops and joins the thread, then writes out every file once.
void stopFlusher() noexcept;
// For the fork handlers (OpenFiles.cpp): workerMutex is taken before fork,
// first, and released after it, last. Before that release the child gives up
// the parent's worker, whose thread is not in the child.
void holdFlusherForFork();
void abandonFlusherInChild();
void releaseFlusherAfterFork() noexcept;
// wakeMutex, held around fork last and released first.
void holdFlusherWakeForFork();
void releaseFlusherWakeAfterFork() noexcept;
// At unload, after every file is gone: stops the flusher and deletes its
// state with the open files' (releaseOpenFilesState); while a file is still
// registered both stay. A file made later would find a fresh state.
void releaseFlusherState() noexcept;

}  // namespace QuorvixLog::Files
