// Warnings' write-outs held back until the fan-out has let go of its locks:
// threads that log warnings at once then meet at the file's lock, and the
// first of them writes for all (LogFile::commit).
#pragma once

#include <cstddef>
#include <memory>

#include "files/LogFile.h"

namespace QuorvixLog {

// One per delivery, on the caller's stack; scopes nest. Without a scope on
// the thread a file sink writes out at once.
class FileCommits {
 public:
  FileCommits() noexcept;
  // What complete() did not reach is written out, failures unreported (the
  // delivery is failing already).
  ~FileCommits();
  FileCommits(const FileCommits&) = delete;
  FileCommits& operator=(const FileCommits&) = delete;

  // Returns once every held-back line is in its file; onFailure runs inside
  // the handler of each failure.
  template <typename OnFailure>
  void complete(OnFailure&& onFailure) {
    for (std::size_t i = 0; i < count_; ++i) {
      try {
        entries_[i].file->commit(entries_[i].ticket);
      } catch (...) {
        onFailure();
      }
      entries_[i].file.reset();
    }
    count_ = 0;
  }

  // A file sink's call: false when the thread has no scope, or its scope is
  // full, and the sink must commit itself.
  static bool hold(const std::shared_ptr<Files::LogFile>& file, Files::LogFile::Ticket ticket);

 private:
  struct Entry {
    std::shared_ptr<Files::LogFile> file;
    Files::LogFile::Ticket ticket = 0;
  };
  static constexpr std::size_t capacity = 4;
  Entry entries_[capacity];
  std::size_t count_ = 0;
  FileCommits* outer_;
};

}  // namespace QuorvixLog
