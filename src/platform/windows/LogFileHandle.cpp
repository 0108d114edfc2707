#include "platform/LogFileHandle.h"

#include "platform/FileAccess.h"

#include <windows.h>

#include <cerrno>
#include <limits>

namespace QuorvixLog::Platform {
namespace {

HANDLE handleOf(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

int errnoOfLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return EIO;
  }
}

FileIdentity identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return {};
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

int LogFileHandle::open(const std::filesystem::path& path) {
  close();
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
  // the file as one piece. Others may read, write, rename and delete the file
  // while it is open; no child process inherits the handle (no security
  // attributes asking for it).
  // Long names only open in their extended-length form.
  std::filesystem::path name;
  try {
    name = extendedLengthPath(path);
  } catch (const std::filesystem::filesystem_error&) {
    name = path;
  }
  const HANDLE handle =
      CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                  nullptr);
  if (handle == INVALID_HANDLE_VALUE) return errnoOfLastError();
  native_ = reinterpret_cast<std::intptr_t>(handle);
  return 0;
}

bool LogFileHandle::isOpen() const noexcept { return handleOf(native_) != INVALID_HANDLE_VALUE; }

void LogFileHandle::close() noexcept {
  if (isOpen()) CloseHandle(handleOf(native_));
  native_ = -1;
}

WriteResult LogFileHandle::write(const char* data, std::size_t size) noexcept {
  WriteResult result;
  while (result.written < size) {
    const std::size_t rest = size - result.written;
    const DWORD chunk = rest > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max()
                                                                 : static_cast<DWORD>(rest);
    DWORD count = 0;
    if (!WriteFile(handleOf(native_), data + result.written, chunk, &count, nullptr)) {
      result.error = errnoOfLastError();
      return result;
    }
    if (count == 0) {
      result.error = EIO;
      return result;
    }
    result.written += count;
  }
  return result;
}

std::uint64_t LogFileHandle::size() const noexcept {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handleOf(native_), &size)) return 0;
  return static_cast<std::uint64_t>(size.QuadPart);
}

FileIdentity LogFileHandle::identity() const noexcept { return identityOfHandle(handleOf(native_)); }

bool identityOfPath(const std::filesystem::path& path, FileIdentity& identity) noexcept try {
  // No access asked for: only the attributes are read, and the file may be
  // open in any way elsewhere. Long names only open in their extended-length
  // form.
  const std::filesystem::path name = extendedLengthPath(path);
  const HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity != FileIdentity{};
} catch (const std::exception&) {
  return false;
}

}  // namespace QuorvixLog::Platform
