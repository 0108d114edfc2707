/*
 * Converts narrow file names to paths and does the basic file work on them: existence checks,
 * creating parent folders and reading a whole file up to a size limit. Conversion, existence and
 * folder errors are thrown as exceptions, while reading reports open, size and read failures
 * through ReadResult. The functions share no state.
 */
#include "platform/FileAccess.h"

#include <windows.h>

#include <limits>
#include <system_error>

namespace QuorvixLog::Platform {

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle twice.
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

}  // namespace

// A NUL would cut the name short at the system call and so name another file.
std::filesystem::path pathFromNarrow(std::string_view name) {
  if (name.empty()) return {};
  if (name.find('\0') != std::string_view::npos)
    throw std::system_error(ERROR_INVALID_NAME, std::system_category(), "file name conversion");
  // The conversion call takes its length as an int, so a longer name must be refused before the
  // cast.
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::system_error(ERROR_INVALID_PARAMETER, std::system_category(), "file name conversion");
  const int inputLength = static_cast<int>(name.size());
  // The first call only measures. As the input length is explicit, the result counts no
  // terminating NUL.
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), inputLength, nullptr, 0);
  if (length <= 0)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "file name conversion");
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), inputLength, wide.data(), length) != length)
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "file name conversion");
  return std::filesystem::path(wide);
}

// GetFullPathNameW underneath: lexical, with "/" and "\" unified.
std::filesystem::path absolutePath(const std::filesystem::path& path) { return std::filesystem::absolute(path); }

bool pathExists(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return true;
  const DWORD error = GetLastError();
  // Only absence counts as false; other errors, such as denied access, throw, so callers do not
  // take an unreadable file for a missing one.
  if (isNotFound(error)) return false;
  throw std::filesystem::filesystem_error("exists", path,
                                          std::error_code(static_cast<int>(error), std::system_category()));
}

void createParentDirectories(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  // A bare name such as "a.log" has no parent to create.
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::filesystem::filesystem_error("create_directories", folder, error);
}

ReadResult readWholeFile(const std::filesystem::path& path, std::string& contents, std::size_t maxSize) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  // Pipes and devices are refused too, not just failed opens.
  if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK) return ReadResult::OpenFailed;
  LARGE_INTEGER size;
  // An early refusal that leaves contents untouched; the loop checks again because the file may
  // grow or its size be unavailable.
  if (GetFileSizeEx(file.get(), &size) && static_cast<unsigned long long>(size.QuadPart) > maxSize) {
    return ReadResult::TooLarge;
  }
  contents.clear();
  char buffer[65536];
  while (true) {
    DWORD count = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) return ReadResult::ReadFailed;
    if (count == 0) return ReadResult::Read;
    // contents never exceeds maxSize, so the subtraction cannot wrap. With a limit of 100000 and
    // 65536 bytes read, 34464 remain, and a block of 40000 is refused before it is appended.
    if (count > maxSize - contents.size()) return ReadResult::TooLarge;
    contents.append(buffer, count);
  }
}

}  // namespace QuorvixLog::Platform
