// No log file handle is inheritable: a child started with handle
// inheritance gets none of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "files/LogFile.h"
#include "support/TempDir.h"

namespace {

// The inherit flags of this process's handles on the file: handle values
// are multiples of four, so the table is searched that way.
struct HandlesOnFile {
  int found = 0;
  int inheritable = 0;
};

HandlesOnFile handlesOn(const std::filesystem::path& file) {
  HandlesOnFile result;
  const std::wstring wanted = std::filesystem::weakly_canonical(file).wstring();
  for (std::uintptr_t value = 4; value < 0x10000; value += 4) {
    const HANDLE handle = reinterpret_cast<HANDLE>(value);
    DWORD flags = 0;
    if (!GetHandleInformation(handle, &flags) || GetFileType(handle) != FILE_TYPE_DISK) continue;
    wchar_t name[MAX_PATH * 2];
    const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH * 2, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= MAX_PATH * 2) continue;
    std::wstring path(name, length);
    if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
    if (_wcsicmp(path.c_str(), wanted.c_str()) != 0) continue;
    ++result.found;
    if (flags & HANDLE_FLAG_INHERIT) ++result.inheritable;
  }
  return result;
}

TEST(LogFileInheritance, NoHandleOfALogFileIsInheritable) {
  qxtest::TempDir dir;
  const auto logPath = dir.path() / "open.log";
  const auto probePath = dir.path() / "inheritable.txt";
  QuorvixLog::Files::LogFile file("open.log", logPath, std::nullopt, nullptr);
  file.append("open\r\n", true);
  // A handle made inheritable on purpose shows that the search sees the flag.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE probe = CreateFileW(probePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(probe, INVALID_HANDLE_VALUE);
  const HandlesOnFile probed = handlesOn(probePath);
  CloseHandle(probe);
  EXPECT_EQ(probed.found, 1);
  EXPECT_EQ(probed.inheritable, 1);
  const HandlesOnFile logged = handlesOn(logPath);
  EXPECT_EQ(logged.found, 1);
  EXPECT_EQ(logged.inheritable, 0);
}

}  // namespace
