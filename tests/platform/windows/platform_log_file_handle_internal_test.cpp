// Log files are opened with handles that child processes do not inherit, so
// that no child can hold a file open and block its rotation.
#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>

#include <cstdio>

#include <spdlog/details/file_helper.h>

#include "support/TempDir.h"

namespace {

TEST(LogFileHandle, IsNotInheritable) {
  qxtest::TempDir dir;
  std::FILE* opened = nullptr;
  spdlog::file_event_handlers handlers;
  handlers.after_open = [&opened](const spdlog::filename_t&, std::FILE* file) { opened = file; };
  spdlog::details::file_helper file(handlers);
  file.open(dir.file("child.log"));
  ASSERT_NE(opened, nullptr);
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(opened)));
  DWORD flags = HANDLE_FLAG_INHERIT;
  ASSERT_TRUE(::GetHandleInformation(handle, &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
  file.close();
}

}  // namespace
