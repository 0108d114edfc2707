#include "outputs/file/FileCommits.h"

namespace QuorvixLog {
namespace {

thread_local FileCommits* innermostFileCommits = nullptr;

}  // namespace

FileCommits::FileCommits() noexcept : outer_(innermostFileCommits) { innermostFileCommits = this; }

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
