// What the configuration reader and the log file writer need of the file
// system: narrow and wide file names, making them absolute, the key under
// which one file is shared, asking whether a file exists, making the folders
// on a file's way, reading a whole file that other processes may be reading
// and writing, and the handle of an open log file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace QuorvixLog::Platform {

// The name's bytes in the platform's narrow encoding for file names. Throws
// std::system_error when they cannot be converted, and for a name with a NUL
// inside.
std::filesystem::path pathFromNarrow(std::string_view name);

// The path's name as narrow text that pathFromNarrow reads back to the same
// path: its bytes on Linux, UTF-8 on Windows. Throws std::system_error when
// the name has no such form (on Windows an unpaired surrogate).
std::string narrowFromPath(const std::filesystem::path& path);

// Which characters separate the components of a file name here: "/"
// everywhere; on Windows "\" as well.
bool isPathSeparator(char c);

// Absolute against the current working directory, "." and ".." resolved
// lexically (links are not followed), separators unified. Throws
// std::filesystem::filesystem_error ("absolute") when that fails.
std::filesystem::path absolutePath(const std::filesystem::path& path);

// The key under which the library shares one writer per log file: names that
// spell one file differently ("logs/a.log", "./logs/a.log", "LOGS\A.LOG" on
// Windows) give one key. The absolute, lexically normal path (links not
// followed), folded to one case where the file system ignores case. Throws as
// absolutePath does.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path);

// False when the file or a directory on its way is absent; a directory
// exists, and so does a loop of symbolic links (which no open can follow).
// Long names work (on Windows through extendedLengthPath), here and in
// readWholeFile. Any other failure of the query throws
// std::filesystem::filesystem_error for the operation "exists".
bool pathExists(const std::filesystem::path& path);

// The path in the form the system opens whatever its length, for handing to
// file system calls (not for showing). On Windows a path whose absolute form
// has MAX_PATH - 12 characters or more (the limit for folders) becomes that
// absolute form as an extended-length path ("\\?\C:\..." or
// "\\?\UNC\server\..."); shorter ones, and those already in a "\\?\"
// or "\\.\" form, come back as they are. Elsewhere the path is returned
// unchanged. Throws std::filesystem::filesystem_error ("absolute").
std::filesystem::path extendedLengthPath(const std::filesystem::path& path);

// Makes every missing folder on the way to the file (not the file), long and
// extended-length paths included. Throws std::filesystem::filesystem_error
// ("create_directories") when one cannot be made.
void createParentDirectories(const std::filesystem::path& file);

enum class ReadResult { Read, OpenFailed, ReadFailed, TooLarge };

// Reads the whole file into contents, opened for reading with others allowed
// to read and write it meanwhile. Only regular files are read: a directory,
// device, pipe or socket is OpenFailed, so that nothing blocks or reads
// without end. A file larger than maxSize bytes, by its size or by what it
// yields (a file of the proc file system reports size 0), is TooLarge, with
// at most maxSize bytes read. No handle stays open when this returns.
ReadResult readWholeFile(const std::filesystem::path& path, std::string& contents, std::size_t maxSize);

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

// What LogFileHandle::open returns for a name that refers to neither a
// regular file nor a character device (a FIFO, a socket): never an errno
// value.
constexpr int notALogFile = -1;

// An open log file: appended to by whole buffers, never inherited by child
// processes, and open to others for reading, renaming and deleting.
class LogFileHandle {
 public:
  LogFileHandle() = default;
  ~LogFileHandle();
  LogFileHandle(LogFileHandle&& other) noexcept;
  LogFileHandle& operator=(LogFileHandle&& other) noexcept;
  LogFileHandle(const LogFileHandle&) = delete;
  LogFileHandle& operator=(const LogFileHandle&) = delete;

  // Opens the file for appending, creating it (not its directories). Returns
  // 0, notALogFile or an errno value; on failure the handle stays closed.
  // Never waits: what is not a regular file or a character device (such as
  // /dev/null, or a terminal) is refused, so that a FIFO put in a log file's
  // place stops nothing.
  int open(const std::filesystem::path& path);
  bool isOpen() const noexcept;
  void close() noexcept;

  // Every write lands at the end of the file as one piece, whatever other
  // handles or processes append meanwhile. Interrupted calls are repeated and
  // short writes continued, so only an error leaves bytes unwritten. A
  // process file size limit (Linux RLIMIT_FSIZE) is an error like a full
  // disk (EFBIG): the write stops at the limit and never raises SIGXFSZ.
  WriteResult write(const char* data, std::size_t size) noexcept;

  // The open file's current size and identity; 0 and a zero identity when the
  // query fails.
  std::uint64_t size() const noexcept;
  FileIdentity identity() const noexcept;
  // Whether another process asked for the open file to be deleted while its
  // name stays until the last handle closes (Windows); false elsewhere, where
  // a deleted file loses its name at once.
  bool deletePending() const noexcept;

 private:
  // The file descriptor, or the HANDLE's value; -1 (INVALID_HANDLE_VALUE on
  // Windows) when closed.
  std::intptr_t native_ = -1;
};

// The identity of the file the name refers to now; false when there is none
// (absent, or the query fails).
bool identityOfPath(const std::filesystem::path& path, FileIdentity& identity) noexcept;

}  // namespace QuorvixLog::Platform
