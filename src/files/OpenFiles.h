// The process-wide registry of the open log files: what the flusher's rounds
// and the ends of the process write out, and what is held around fork.
//
// Lock order: the flusher's workerMutex, then the registry's listMutex, then
// the files' merge locks, then the lanes' locks (ThreadLanes.h), then the
// files' other locks (each file's own, then its buffers'), then the flusher's
// wakeMutex. A record holds its lane's lock, or its node's fan-out lock and a
// file's buffers' lock, and may want the flusher started: it only tries
// workerMutex, never waits for it (ensureFlusherRunning); it tells the
// flusher of a full buffer or a filling lane with no lock held. (File sinks
// have no lock of their own.)
//
// Around fork every lock of the way of a record through a file is held, in
// that order, so a child starts with them free; it drops the parent's
// buffered lines (the parent writes them), gives up the parent's flusher,
// whose thread it has not (Flusher.h), and makes the table the brief locks
// sleep in anew (common/BriefMutex.h).
#pragma once

#include <chrono>
#include <mutex>
#include <string_view>

namespace QuorvixLog::Files {

class LogFile;

// The first registration installs the fork handlers, before any line of any
// file exists.
void registerOpenFile(LogFile& file);
void unregisterOpenFile(LogFile& file) noexcept;
// Writes out every file that holds buffered lines, waiting for each file's
// lock: the flusher's round, and the exit hook.
void writeOutEveryFile() noexcept;
// The flusher's round when a file handed over a full buffer.
void writeFullBuffersOfEveryFile() noexcept;
// Windows, at the end of the process with the other threads killed: writes
// out every file whose lock is free (the flusher's included), waits for none.
void writeOutWithoutWaiting() noexcept;
// At a fatal event, from a signal handler: every file's buffered lines, then
// the record, in every file (LogFile::writeOutAtCrash). The registry's lock
// and each file's are waited for until the deadline, then passed by.
void writeOutAtCrash(std::string_view record, std::chrono::steady_clock::time_point deadline) noexcept;
// At unload, after every file is gone: deletes the registry's state and
// returns true. While a file is still registered it keeps the
// state and returns false. A file made later would find a fresh state.
bool releaseOpenFilesState() noexcept;

}  // namespace QuorvixLog::Files
