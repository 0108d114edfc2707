// Another process deletes an open log file on Windows: the name stays until
// the last handle closes, so only the writer's own handle can tell
// (DeletePending). The writer opens the name again, and later lines are not
// lost in a file that is going.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "files/LogFile.h"
#include "support/FileLines.h"
#include "support/TempDir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Deletes the file as another program does: a handle opened for deletion,
// marked delete-on-close, then closed. The writer's own handle keeps the
// file, and its name, alive.
bool deleteAsAnotherProcess(const std::filesystem::path& path) {
  const HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// Whether the system reports a pending deletion through a handle opened
// before it; closed at once, so that it keeps the file no longer.
bool deletionPendingFor(const std::filesystem::path& path, bool (*deleteFile)(const std::filesystem::path&)) {
  const HANDLE probe =
      CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  FILE_STANDARD_INFO info{};
  const bool deleted = deleteFile(path);
  const bool pending =
      deleted && GetFileInformationByHandleEx(probe, FileStandardInfo, &info, sizeof info) && info.DeletePending;
  CloseHandle(probe);
  return pending;
}

TEST(DeletedLogFile, LinesAfterTheDeletionReachAFileOfTheName) {
  qxtest::TempDir dir;
  const std::filesystem::path path = dir.path() / "app.log";
  QuorvixLog::Files::LogFile file("app.log", path, std::nullopt, nullptr);
  file.append("before\r\n", true);
  const bool pending = deletionPendingFor(path, deleteAsAnotherProcess);
  // A name that vanished at once is the identity check's case; one that
  // stays is this test's, where the system reports the pending deletion.
  if (std::filesystem::exists(path) && !pending)
    GTEST_SKIP() << "the name stays, but no pending deletion is reported (Wine: docs/windows.md)";
  std::this_thread::sleep_for(QuorvixLog::Files::LogFile::identityCheckInterval * 2);
  file.append("after\r\n", true);
  file.flush();
  const std::string text = qxtest::readFile(path.string());
  EXPECT_THAT(text, HasSubstr("after"));
  EXPECT_THAT(text, Not(HasSubstr("before")));
}

}  // namespace
