#include "platform/Files.h"

#include <windows.h>

#include <cerrno>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace QuorvixLog::Platform {
namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The errors by which the system says that a file or its directory is absent.
bool isNotFound(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return true;
    default:
      return false;
  }
}

// Converts in the given code page; false when the bytes are not valid there.
bool wideFromNarrow(UINT codePage, std::string_view name, std::wstring& wide) {
  const int inputLength = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data(), inputLength, nullptr, 0);
  if (length <= 0) return false;
  wide.assign(static_cast<std::size_t>(length), L'\0');
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, name.data(), inputLength, wide.data(), length) == length;
}

}  // namespace

// UTF-8 first, as every other string of the interface; a name that is not
// valid UTF-8 is read in the ANSI code page, so that names written for
// earlier versions still open the same file. A NUL would cut the name short
// at the system call and so name another file.
std::filesystem::path pathFromNarrow(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('\0') != std::string_view::npos)
    throw std::system_error(ERROR_INVALID_NAME, std::system_category(), "file name conversion");
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::system_error(ERROR_INVALID_PARAMETER, std::system_category(), "file name conversion");
  std::wstring wide;
  if (!wideFromNarrow(CP_UTF8, name, wide) && !wideFromNarrow(CP_ACP, name, wide))
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "file name conversion");
  return std::filesystem::path(std::move(wide));
}

// UTF-8, which pathFromNarrow reads first: every wide name has a form, and it
// cannot be mistaken for a name in the ANSI code page.
std::string narrowFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::system_error(ERROR_INVALID_PARAMETER, std::system_category(), "file name conversion");
  const int inputLength = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), inputLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "file name conversion");
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), inputLength, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// GetFullPathNameW: lexical, with "/" and "\" unified, and for names of any
// length (std::filesystem::absolute leaves "." and ".." in absolute ones).
std::filesystem::path absolutePath(const std::filesystem::path& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0)
      throw std::filesystem::filesystem_error(
          "absolute", path, std::error_code(static_cast<int>(GetLastError()), std::system_category()));
    if (length < full.size()) {
      full.resize(length);
      return std::filesystem::path(std::move(full));
    }
    full.resize(length);
  }
}

// NTFS compares names without regard to case, by the system's upper-case
// table; LCMapStringEx's invariant upper-casing folds by the same table, and
// lives in KERNEL32 (USER32, which CharUpperBuffW needs, cannot be loaded
// under Win32k lockdown). It maps one UTF-16 unit to one, so the length
// stays. An absolute name comes back from absolutePath as it was:
// normalising makes "." and "/" agree.
std::filesystem::path::string_type fileKey(const std::filesystem::path& path) {
  std::wstring key = absolutePath(path).lexically_normal().native();
  if (key.empty() || key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return key;
  const int length = static_cast<int>(key.size());
  std::wstring upper(key.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, key.data(), length, upper.data(), length, nullptr, nullptr,
                    0) == length)
    return upper;
  return key;
}

bool pathExists(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(extendedLengthPath(path).c_str(), GetFileExInfoStandard, &data)) return true;
  const DWORD error = GetLastError();
  if (isNotFound(error)) return false;
  throw std::filesystem::filesystem_error("exists", path,
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

namespace {

constexpr std::size_t longFolderLength = MAX_PATH - 12;

bool startsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

bool isDirectory(const std::wstring& folder) {
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the part of the path that can be made begins: after "C:\",
// "\\server\share\", "\\?\C:\" or "\\?\UNC\server\share\".
std::size_t rootLength(const std::wstring& path) {
  std::size_t start = 0;
  if (startsWith(path, L"\\\\?\\UNC\\"))
    start = 8;
  else if (startsWith(path, L"\\\\?\\") || startsWith(path, L"\\\\.\\"))
    start = 4;
  else if (startsWith(path, L"\\\\"))
    start = 2;
  else
    return path.size() >= 3 && path[1] == L':' ? 3 : 0;
  if (start == 4) return path.size() >= 7 && path[5] == L':' ? 7 : start;
  // Server and share.
  std::size_t end = path.find(L'\\', start);
  if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
  return end == std::wstring::npos ? path.size() : end + 1;
}

[[noreturn]] void throwCreateFailed(const std::wstring& folder, DWORD error) {
  throw std::filesystem::filesystem_error("create_directories", std::filesystem::path(folder),
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

}  // namespace

std::filesystem::path extendedLengthPath(const std::filesystem::path& path) {
  const std::wstring& given = path.native();
  if (startsWith(given, L"\\\\?\\") || startsWith(given, L"\\\\.\\")) return path;
  const std::wstring absolute = absolutePath(path).native();
  if (absolute.size() < longFolderLength) return path;
  if (startsWith(absolute, L"\\\\?\\") || startsWith(absolute, L"\\\\.\\")) return absolute;
  if (startsWith(absolute, L"\\\\")) return std::filesystem::path(L"\\\\?\\UNC\\" + absolute.substr(2));
  return std::filesystem::path(L"\\\\?\\" + absolute);
}

// By hand rather than std::filesystem::create_directories, which does not
// take extended-length paths apart. Walks up to the first folder that exists,
// then makes the missing ones downwards; one made meanwhile by another
// process is no error.
void createParentDirectories(const std::filesystem::path& file) {
  const std::wstring full = extendedLengthPath(file).native();
  const std::size_t root = rootLength(full);
  std::size_t cut = full.find_last_of(L"\\/");
  if (cut == std::wstring::npos || cut < root) return;
  std::vector<std::wstring> missing;
  for (std::wstring folder = full.substr(0, cut); !isDirectory(folder);) {
    missing.push_back(folder);
    cut = folder.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut < root) break;
    folder.resize(cut);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (CreateDirectoryW(folder->c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS || !isDirectory(*folder)) throwCreateFailed(*folder, error);
  }
}

ReadResult readWholeFile(const std::filesystem::path& path, std::string& contents, std::size_t maxSize) {
  std::filesystem::path name;
  try {
    name = extendedLengthPath(path);
  } catch (const std::filesystem::filesystem_error&) {
    return ReadResult::OpenFailed;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  FileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK) return ReadResult::OpenFailed;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && static_cast<unsigned long long>(size.QuadPart) > maxSize) {
    return ReadResult::TooLarge;
  }
  contents.clear();
  char buffer[65536];
  while (true) {
    DWORD count = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) return ReadResult::ReadFailed;
    if (count == 0) return ReadResult::Read;
    if (count > maxSize - contents.size()) return ReadResult::TooLarge;
    contents.append(buffer, count);
  }
}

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
  const HANDLE handle = CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const DWORD chunk =
        rest > std::numeric_limits<DWORD>::max() ? std::numeric_limits<DWORD>::max() : static_cast<DWORD>(rest);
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

// A file that another process deleted keeps its name (and so its identity)
// while this handle is open; only the handle can tell.
bool LogFileHandle::deletePending() const noexcept {
  FILE_STANDARD_INFO info{};
  return GetFileInformationByHandleEx(handleOf(native_), FileStandardInfo, &info, sizeof info) &&
         info.DeletePending != FALSE;
}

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
