/*
 * Keeps a list of raw pointers to the open files and walks it for the flusher's rounds, the end of
 * the process, a crash and a fork. Files enter and leave under listMutex, which the flusher's
 * walks hold until their last file is done. A walk that finds no state returns at once instead of
 * making one, since no file is registered then.
 */
#include "files/OpenFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "files/Flusher.h"
#include "files/ThreadLanes.h"
#include "files/LockBeforeDeadline.h"
#include "files/LogFile.h"
#include "common/BriefMutex.h"
#include "common/ReleasableState.h"
#include "platform/Process.h"

namespace QuorvixLog::Files {
namespace {

// Made with the first file. Nothing destroys it at process exit, so threads
// that still log then find it whole; releaseOpenFilesState deletes it at
// unload, once no file is left.
struct OpenFilesState {
  std::mutex listMutex;
  bool forkHandlersRegistered = false;
  std::vector<LogFile*> files;
};

std::atomic<OpenFilesState*> currentOpenFilesState{nullptr};

OpenFilesState& openFilesState() { return stateMadeOnFirstUse(currentOpenFilesState); }

// Every lock in the documented order (OpenFiles.h), released in reverse.
void holdEverythingBeforeFork() {
  holdFlusherForFork();
  OpenFilesState& state = openFilesState();
  state.listMutex.lock();
  // All files' merge locks come before the first lane's lock because the files share the lanes:
  // locking one file completely at a time would take the second file's merge lock with lanes
  // already held, against the order a merge uses.
  for (LogFile* file : state.files) file->holdMergeForFork();
  holdLanesForFork();
  for (LogFile* file : state.files) file->holdForFork();
  holdFlusherWakeForFork();
}

void releaseEverything(bool inChild) {
  releaseFlusherWakeAfterFork();
  OpenFilesState& state = openFilesState();
  for (LogFile* file : state.files) file->releaseAfterFork(inChild);
  releaseLanesAfterFork(inChild);
  for (LogFile* file : state.files) file->releaseMergeAfterFork();
  state.listMutex.unlock();
  releaseFlusherAfterFork();
}

void releaseEverythingInParent() { releaseEverything(false); }

void releaseEverythingInChild() {
  // Both resets come before the first unlock below, while the child still holds everything the
  // parent took.
  resetBriefMutexSleepersInChild();
  abandonFlusherInChild();
  releaseEverything(true);
}

template <typename T>
void eraseFrom(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// The handlers are in place before any line of any file exists, so no fork
// can find a file's lock taken without them.
void registerOpenFile(LogFile& file) {
  OpenFilesState& state = openFilesState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  // Read and set under listMutex, so two files opened at once register the handlers once; a second
  // set would make a fork lock listMutex twice in one thread and hang.
  if (!state.forkHandlersRegistered) {
    Platform::registerForkHandlers(holdEverythingBeforeFork, releaseEverythingInParent, releaseEverythingInChild);
    state.forkHandlersRegistered = true;
  }
  state.files.push_back(&file);
}

void unregisterOpenFile(LogFile& file) noexcept {
  OpenFilesState& state = openFilesState();
  std::lock_guard<std::mutex> lock(state.listMutex);
  // Taking the lock waits for a flusher's round in progress, so no such round still uses the file
  // once this returns.
  eraseFrom(state.files, &file);
}

void writeOutEveryFile() noexcept {
  OpenFilesState* state = currentOpenFilesState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  std::lock_guard<std::mutex> lock(state->listMutex);
  for (LogFile* file : state->files) file->flushInBackground();
}

void writeFullBuffersOfEveryFile() noexcept {
  OpenFilesState* state = currentOpenFilesState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  std::lock_guard<std::mutex> lock(state->listMutex);
  for (LogFile* file : state->files) file->writeFullBuffersInBackground();
}

void writeOutWithoutWaiting() noexcept {
  OpenFilesState* state = currentOpenFilesState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  // A thread killed while it held this lock never releases it, so waiting here could hang the
  // ending process; the buffered lines are given up instead.
  std::unique_lock<std::mutex> lock(state->listMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (LogFile* file : state->files) file->writeOutIfFree();
}

void writeOutAtCrash(std::string_view record, std::chrono::steady_clock::time_point deadline) noexcept {
  OpenFilesState* state = currentOpenFilesState.load(std::memory_order_acquire);
  if (state == nullptr) return;
  const bool locked = lockBeforeDeadline(state->listMutex, deadline);
  for (LogFile* file : state->files) file->writeOutAtCrash(record, deadline);
  if (locked) state->listMutex.unlock();
}

bool releaseOpenFilesState() noexcept {
  OpenFilesState* current = currentOpenFilesState.load(std::memory_order_acquire);
  if (current == nullptr) return true;
  {
    // The block ends before the delete because the mutex lives inside the state and must be
    // unlocked before it is destroyed.
    std::lock_guard<std::mutex> lock(current->listMutex);
    if (!current->files.empty()) return false;
  }
  currentOpenFilesState.store(nullptr, std::memory_order_release);
  delete current;
  return true;
}

}  // namespace QuorvixLog::Files
