#include "outputs/file/FileCommits.h"

namespace QuorvixLog {
namespace {

thread_local FileCommits* innermostFileCommits = nullptr;

}  // namespace

// The scope takes itself off again in its destructor; GCC, seeing only the
// store when this is inlined into a caller, takes it for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
FileCommits::FileCommits() noexcept : outer_(innermostFileCommits) { innermostFileCommits = this; }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

FileCommits::~FileCommits() {
  innermostFileCommits = outer_;
  complete([] {});
}

bool FileCommits::hold(const std::shared_ptr<Files::LogFile>& file, Files::LogFile::Ticket ticket) {
  FileCommits* scope = innermostFileCommits;
  if (scope == nullptr || scope->count_ == capacity) return false;
  scope->entries_[scope->count_++] = Entry{file, ticket};
  return true;
}

}  // namespace QuorvixLog
