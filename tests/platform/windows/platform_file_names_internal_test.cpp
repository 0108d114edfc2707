// File names on Windows: UTF-8 names reach the file system through the wide
// API (checked with a wide listing of what was made), names that are not
// valid UTF-8 are read in the ANSI code page, and long or extended-length
// paths get their missing folders and their file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "QuorvixLog.h"
#include "platform/Files.h"
#include "support/ClientLoggers.h"
#include "support/TempDir.h"

using ::testing::HasSubstr;

namespace {

// Every entry under the folder, as paths relative to it.
void listEntries(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& entries) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.insert(prefix + name);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      listEntries(folder + L"\\" + name, prefix + name + L"\\", entries);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

std::set<std::wstring> entriesUnder(const std::filesystem::path& folder) {
  std::set<std::wstring> entries;
  listEntries(folder.native(), L"", entries);
  return entries;
}

// The relative path and each folder on its way.
std::set<std::wstring> withFolders(const std::wstring& relative) {
  std::set<std::wstring> paths{relative};
  for (std::size_t cut = relative.find(L'\\'); cut != std::wstring::npos; cut = relative.find(L'\\', cut + 1))
    paths.insert(relative.substr(0, cut));
  return paths;
}

std::wstring inAnsiCodePage(const std::string& bytes) {
  wchar_t wide[MAX_PATH];
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide, MAX_PATH);
  return std::wstring(wide, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Read through the wide API, whatever the length of the name.
std::string contentsOf(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string contents;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) contents.append(buffer, count);
  CloseHandle(file);
  return contents;
}

void writeFile(const std::wstring& path, const std::string& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  CloseHandle(file);
}

struct NameCase {
  const char* what;
  std::string name;        // as passed to the library
  std::wstring onDisk;     // what the file system must hold
};

std::vector<NameCase> nameCases() {
  return {
      {"Latin", u8"\u00DCn\u00EFc\u00F8d\u00E9.log", L"\u00DCn\u00EFc\u00F8d\u00E9.log"},
      {"CJK", u8"\u65E5\u5FD7\u6587\u4EF6.log", L"\u65E5\u5FD7\u6587\u4EF6.log"},
      {"CJK and Latin folders", u8"dossier-\u00E9\\\u5B50\u76EE\u5F55\\x.log", L"dossier-\u00E9\\\u5B50\u76EE\u5F55\\x.log"},
      // 0xE9 before '.' is no UTF-8: read as the ANSI code page reads it.
      {"not UTF-8", "caf\xE9.log", inAnsiCodePage("caf\xE9.log")},
  };
}

TEST(FileNames, LogFileNamesReachTheFileSystemAsWritten) {
  QX_LOG_Logger* logger = qxtest::getLogger("names/log");
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.what);
    qxtest::TempDir dir;
    qxtest::setOutputFile(logger, dir.path().string() + "\\" + c.name);
    qxtest::logText(logger, QX_LOG_LEVEL_ERROR, "one line");
    ASSERT_EQ(QX_LOG_Logger_ClearOutputFilename(logger, false), QX_LOG_RESULT_OK);
    EXPECT_EQ(entriesUnder(dir.path()), withFolders(c.onDisk));
    EXPECT_THAT(contentsOf((dir.path() / c.onDisk).native()), HasSubstr("one line"));
  }
}

TEST(FileNames, ConfigurationFileNamesAndTheNamesInsideThemAreUtf8) {
  int index = 0;
  for (const NameCase& c : nameCases()) {
    SCOPED_TRACE(c.what);
    // Configured settings of a logger are kept from the first run that sets
    // them: one logger per file.
    const std::string loggerName = "names/configured/" + std::to_string(index++);
    qxtest::TempDir dir;
    const std::filesystem::path config = dir.path() / (c.onDisk + L".cfg");
    std::filesystem::create_directories(config.parent_path());
    std::ofstream(config) << "log-file /" << loggerName << " " << dir.path().string() << "\\" << c.name << "\n";
    const std::string configName = dir.path().string() + "\\" + c.name + ".cfg";
    ASSERT_EQ(QX_LOG_ConfigureFromFile(configName.data(), configName.size(), false), QX_LOG_RESULT_OK)
        << qxtest::lastErrorMessage();
    QX_LOG_Logger* logger = qxtest::getLogger(loggerName);
    qxtest::logText(logger, QX_LOG_LEVEL_ERROR, "configured line");
    ASSERT_EQ(QX_LOG_Logger_ClearOutputFilename(logger, false), QX_LOG_RESULT_OK);
    std::set<std::wstring> expected = withFolders(c.onDisk);
    expected.insert(c.onDisk + L".cfg");
    EXPECT_EQ(entriesUnder(dir.path()), expected);
    EXPECT_THAT(contentsOf((dir.path() / c.onDisk).native()), HasSubstr("configured line"));
  }
}

// Folders of 20 characters, 15 deep: far past MAX_PATH.
std::string deepFolders() {
  std::string folders;
  for (int depth = 0; depth < 15; ++depth) folders += "folder-" + std::to_string(100000 + depth) + "-abcd\\";
  return folders;
}

// Wine opens long names without the prefix as well, so the form handed to
// the system is checked by itself.
TEST(FileNames, LongNamesAreHandedOverInTheirExtendedLengthForm) {
  const std::wstring folders = std::filesystem::path(deepFolders()).native();
  const std::wstring current = std::filesystem::current_path().native();
  const struct {
    const char* what;
    std::wstring given;
    std::wstring handedOver;
  } cases[] = {
      {"short", L"C:\\logs\\.\\a.log", L"C:\\logs\\.\\a.log"},
      {"short, relative", L"logs\\a.log", L"logs\\a.log"},
      {"long", L"C:\\logs\\" + folders + L"a.log", L"\\\\?\\C:\\logs\\" + folders + L"a.log"},
      {"long, dots and slashes", L"C:/logs/x/../" + folders + L"./a.log", L"\\\\?\\C:\\logs\\" + folders + L"a.log"},
      {"long, relative", folders + L"a.log", L"\\\\?\\" + current + L"\\" + folders + L"a.log"},
      {"long, UNC", L"\\\\server\\share\\" + folders + L"a.log", L"\\\\?\\UNC\\server\\share\\" + folders + L"a.log"},
      {"extended-length already", L"\\\\?\\C:\\logs\\.\\a.log", L"\\\\?\\C:\\logs\\.\\a.log"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuorvixLog::Platform::extendedLengthPath(c.given).native(), c.handedOver) << c.what;
}

TEST(FileNames, LongAndExtendedLengthPathsGetTheirFoldersAndFile) {
  QX_LOG_Logger* logger = qxtest::getLogger("names/long");
  qxtest::TempDir dir;
  const std::string base = dir.path().string();
  const std::string deep = deepFolders() + "long.log";
  const struct {
    const char* what;
    std::string name;
    std::string onDisk;  // absolute, without the prefix
  } cases[] = {
      {"extended-length, missing folders", "\\\\?\\" + base + "\\a\\b\\c.log", base + "\\a\\b\\c.log"},
      {"long, no prefix", base + "\\plain\\" + deep, base + "\\plain\\" + deep},
      {"long, extended-length", "\\\\?\\" + base + "\\prefixed\\" + deep, base + "\\prefixed\\" + deep},
      {"long, relative parts", base + "\\dots\\.\\x\\..\\" + deep, base + "\\dots\\" + deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qxtest::setOutputFile(logger, c.name);
    qxtest::logText(logger, QX_LOG_LEVEL_ERROR, c.what);
    ASSERT_EQ(QX_LOG_Logger_ClearOutputFilename(logger, false), QX_LOG_RESULT_OK);
    const std::wstring onDisk = L"\\\\?\\" + std::filesystem::path(c.onDisk).native();
    EXPECT_THAT(contentsOf(onDisk), HasSubstr(c.what)) << c.name.size() << " characters";
  }
  // A configuration file as deep, naming a rotating log file as deep.
  const std::string deepFolder = base + "\\plain\\" + deepFolders();
  const std::string config = deepFolder + "deep.cfg";
  writeFile(L"\\\\?\\" + std::filesystem::path(config).native(),
            "log-file /names/long-configured " + deepFolder + "rotating.log rotate 100 2\n");
  ASSERT_EQ(QX_LOG_ConfigureFromFile(config.data(), config.size(), false), QX_LOG_RESULT_OK)
      << qxtest::lastErrorMessage();
  QX_LOG_Logger* configured = qxtest::getLogger("names/long-configured");
  for (int line = 0; line < 4; ++line) qxtest::logText(configured, QX_LOG_LEVEL_ERROR, "rotated " + std::to_string(line));
  ASSERT_EQ(QX_LOG_Logger_ClearOutputFilename(configured, false), QX_LOG_RESULT_OK);
  const std::wstring rotating = L"\\\\?\\" + std::filesystem::path(deepFolder).native();
  EXPECT_THAT(contentsOf(rotating + L"rotating.log"), HasSubstr("rotated 3"));
  EXPECT_THAT(contentsOf(rotating + L"rotating.1.log"), HasSubstr("rotated 2"));

  // The temporary folder's own clean-up cannot reach this deep. A folder
  // sorts before what is inside it: deleted backwards, inner ones go first.
  const std::wstring top = L"\\\\?\\" + dir.path().native();
  const std::set<std::wstring> entries = entriesUnder(top);
  ASSERT_FALSE(entries.empty());
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::wstring path = top + L"\\" + *entry;
    EXPECT_TRUE(DeleteFileW(path.c_str()) || RemoveDirectoryW(path.c_str())) << GetLastError();
  }
}

}  // namespace
