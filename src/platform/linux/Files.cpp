#include "platform/Files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace QuorvixLog::Platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The size of a regular file, or -1 for anything else.
off_t regularFileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return info.st_size;
}

int descriptorOf(std::intptr_t native) { return static_cast<int>(native); }

FileIdentity identityOfStat(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

// Linux file names are bytes; only "/" separates components. A NUL would cut
// the name short at the system call and so name another file.
std::filesystem::path pathFromNarrow(std::string_view name) {
  if (name.find('\0') != std::string_view::npos)
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "file name conversion");
  return std::filesystem::path(std::string(name));
}

// Linux names are bytes both ways.
std::string narrowFromPath(const std::filesystem::path& path) { return path.string(); }

bool isPathSeparator(char c) { return c == '/'; }

std::filesystem::path absolutePath(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).lexically_normal();
}

// Linux names are case-sensitive bytes.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path) { return absolutePath(path).native(); }

bool pathExists(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  const int error = errno;
  // ENAMETOOLONG: a name that can name no file, as an invalid name is on
  // Windows.
  if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG) return false;
  // A loop of symbolic links is there, but can never be opened: opening it
  // fails as for any other unreadable file.
  if (error == ELOOP) return true;
  throw std::filesystem::filesystem_error("exists", path, std::error_code(error, std::generic_category()));
}

std::filesystem::path extendedLengthPath(const std::filesystem::path& path) { return path; }

void createParentDirectories(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::filesystem::filesystem_error("create_directories", folder, error);
}

ReadResult readWholeFile(const std::filesystem::path& path, std::string& contents, std::size_t maxSize) {
  // Non-blocking, so that opening a pipe without a writer does not wait.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return ReadResult::OpenFailed;
  const off_t size = regularFileSize(file.get());
  if (size < 0) return ReadResult::OpenFailed;
  if (static_cast<std::uint64_t>(size) > maxSize) return ReadResult::TooLarge;
  contents.clear();
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) return ReadResult::Read;
    if (count < 0) {
      if (errno == EINTR) continue;
      return ReadResult::ReadFailed;
    }
    if (static_cast<std::size_t>(count) > maxSize - contents.size()) return ReadResult::TooLarge;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
}

int LogFileHandle::open(const std::filesystem::path& path) {
  close();
  // O_APPEND: the kernel places each write at the end under the inode's lock,
  // so writes of other processes never land inside one of this handle's writes.
  // O_NONBLOCK: a FIFO put in the file's place must not stop the open (it
  // waits for a reader otherwise); it is refused below.
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // A FIFO without a reader, or a socket.
    struct stat info {};
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode))
      return notALogFile;
    return error;
  }
  FileDescriptor opened(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return notALogFile;
  // Writes to a terminal or another device wait as ever (a regular file
  // ignores the flag).
  if (S_ISCHR(info.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  }
  native_ = opened.release();
  return 0;
}

bool LogFileHandle::isOpen() const noexcept { return native_ >= 0; }

void LogFileHandle::close() noexcept {
  // Not repeated on EINTR: Linux has released the descriptor already.
  if (native_ >= 0) ::close(descriptorOf(native_));
  native_ = -1;
}

namespace {

// The bytes a write may still add to the file before the process's file
// size limit (RLIMIT_FSIZE): a write past it would raise SIGXFSZ, whose
// default action ends the process. Read at every write, as another process
// may change the limit (prlimit) at any time; the file's size is asked only
// under a limit, since another process may have appended meanwhile.
std::size_t roomBelowSizeLimit(int fd, std::size_t wanted) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return wanted;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size >= limit.rlim_cur) return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, limit.rlim_cur - size));
}

}  // namespace

WriteResult LogFileHandle::write(const char* data, std::size_t size) noexcept {
  WriteResult result;
  while (result.written < size) {
    const std::size_t rest = size - result.written;
    const std::size_t allowed = roomBelowSizeLimit(descriptorOf(native_), rest);
    // At the limit, as at a full disk: the rest is not written.
    if (allowed == 0) {
      result.error = EFBIG;
      return result;
    }
    const ssize_t count = ::write(descriptorOf(native_), data + result.written, allowed);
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

bool LogFileHandle::deletePending() const noexcept { return false; }

bool identityOfPath(const std::filesystem::path& path, FileIdentity& identity) noexcept {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  identity = identityOfStat(info);
  return true;
}

}  // namespace QuorvixLog::Platform
