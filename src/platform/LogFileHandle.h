// An open log file: appended to by whole buffers, never inherited by child
// processes, and open to others for reading, renaming and deleting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace QuorvixLog::Platform {

// Which file a handle or a name refers to: device and inode on Linux, volume
// serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The outcome of a write: how many bytes reached the file and, when not all
// did, the error (an errno value; Windows errors are mapped to the nearest).
struct WriteResult {
  std::size_t written = 0;
  int error = 0;
};

class LogFileHandle {
 public:
  LogFileHandle() = default;
  ~LogFileHandle();
  LogFileHandle(LogFileHandle&& other) noexcept;
  LogFileHandle& operator=(LogFileHandle&& other) noexcept;
  LogFileHandle(const LogFileHandle&) = delete;
  LogFileHandle& operator=(const LogFileHandle&) = delete;

  // Opens the file for appending, creating it (not its directories). Returns
  // 0 or an errno value; on failure the handle stays closed.
  int open(const std::filesystem::path& path);
  bool isOpen() const noexcept;
  void close() noexcept;

  // Every write lands at the end of the file as one piece, whatever other
  // handles or processes append meanwhile. Interrupted calls are repeated and
  // short writes continued, so only an error leaves bytes unwritten.
  WriteResult write(const char* data, std::size_t size) noexcept;

  // The open file's current size and identity; 0 and a zero identity when the
  // query fails.
  std::uint64_t size() const noexcept;
  FileIdentity identity() const noexcept;

 private:
  // The file descriptor, or the HANDLE's value; -1 (INVALID_HANDLE_VALUE on
  // Windows) when closed.
  std::intptr_t native_ = -1;
};

// The identity of the file the name refers to now; false when there is none
// (absent, or the query fails).
bool identityOfPath(const std::filesystem::path& path, FileIdentity& identity) noexcept;

}  // namespace QuorvixLog::Platform
