/*
 * Keeps one append-only descriptor in native_, where a negative value means closed, and turns
 * system call failures into errno values or empty results. Data goes through open, then write,
 * which needs an open handle. The identity of the handle and that of a path are built from the
 * same device and inode pair, so comparing them tells whether the path still names the open file.
 */
#include "platform/LogFileHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace QuorvixLog::Platform {
namespace {

int descriptorOf(std::intptr_t native) { return static_cast<int>(native); }

FileIdentity identityOfStat(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

// Returns 0 or an errno value. The old descriptor goes first, so a failed open leaves the handle
// closed.
int LogFileHandle::open(const std::filesystem::path& path) {
  close();
  // O_APPEND: the kernel places each write at the end under the inode's lock,
  // so writes of other processes never land inside ours.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  native_ = fd;
  return 0;
}

bool LogFileHandle::isOpen() const noexcept { return native_ >= 0; }

void LogFileHandle::close() noexcept {
  // Not repeated on EINTR: Linux has released the descriptor already.
  if (native_ >= 0) ::close(descriptorOf(native_));
  native_ = -1;
}

WriteResult LogFileHandle::write(const char* data, std::size_t size) noexcept {
  WriteResult result;
  // A write may take only part: if 60 of 100 bytes go, the next call starts at data + 60 and asks
  // for 40. On an error, written still counts what reached the file.
  while (result.written < size) {
    const ssize_t count = ::write(descriptorOf(native_), data + result.written, size - result.written);
    if (count < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      return result;
    }
    if (count == 0) {
      result.error = EIO;
      return result;
    }
    result.written += static_cast<std::size_t>(count);
  }
  return result;
}

std::uint64_t LogFileHandle::size() const noexcept {
  struct stat info {};
  if (::fstat(descriptorOf(native_), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

FileIdentity LogFileHandle::identity() const noexcept {
  struct stat info {};
  if (::fstat(descriptorOf(native_), &info) != 0) return {};
  return identityOfStat(info);
}

// Leaves identity untouched when it returns false.
bool identityOfPath(const std::filesystem::path& path, FileIdentity& identity) noexcept {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = identityOfStat(info);
  return true;
}

}  // namespace QuorvixLog::Platform
