// The threads' lanes into the log files: a thread has a lane number of its
// own (threads share one only beyond laneCount at once), and with it finds
// its lane in every file (FileLane.h) and its lane's lock here, without a
// lookup and without touching a cache line that another lane's threads
// write.
//
// A lane's lock is held for a whole record on its way into the lanes of its
// logger's files (outputs/file/FileOnlyDelivery.h): while the record reads
// its logger's list of files, is stamped, is formatted and is copied. So a
// file's merge that takes a lane's bytes under the lock gets whole records,
// and whoever replaces a logger's list of files knows, once it has held
// every lane's lock, that no thread still reads the old list.
//
// Lock order: a file's merge lock, then the lanes' locks (one at a time, or
// all in number order), then the file's other locks (LogFile.h).
#pragma once

#include <chrono>
#include <cstddef>

#include "common/BriefMutex.h"

namespace QuorvixLog::Files {

inline constexpr std::size_t laneCount = 16;

// The calling thread's lane number, given on its first call.
std::size_t laneOfThisThread() noexcept;
BriefMutex& laneMutex(std::size_t lane) noexcept;

// A thread that logs holds its lane's lock for nearly all of each record and
// takes it again at once: a merge that only waited for it would lose the
// race to it again and again, and sleep. So a merge says that it waits, and
// a record lets it have the lane first.
void lockLaneForRecord(std::size_t lane) noexcept;
void lockLaneForMerge(std::size_t lane) noexcept;

// A record that needs what it read under its lane's lock after letting the
// lock go (a warning's write-out) pins the lane until it is done: under the
// lock it reads the pin phase before what it will use, and pins with it.
// A replacer waits only for pins of the phase before its own, so that a
// stream of warnings cannot keep it waiting.
unsigned pinPhase() noexcept;
void pinLane(std::size_t lane, unsigned phase) noexcept;
void unpinLane(std::size_t lane, unsigned phase) noexcept;

// Returns once every lane's lock was free once after the call began and no
// lane is pinned: no thread still uses what it read before. Never call it
// holding a lane's lock or pin.
void passEveryLane() noexcept;

// Around fork, after the files' merge locks (OpenFiles.h): all lanes'
// locks, in number order.
void holdLanesForFork() noexcept;
void releaseLanesAfterFork(bool inChild) noexcept;

}  // namespace QuorvixLog::Files
