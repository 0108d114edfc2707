// The standard stream sinks on Windows: a console gets the text as UTF-16
// with the level word in colour, a file the bytes unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <spdlog/common.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/sink.h>

#include "common/SpdlogLevel.h"
#include "outputs/format/LineFormatter.h"
#include "platform/Console.h"
#include "support/TempDir.h"

using namespace QuorvixLog;

namespace {

// "Grüße ✓" in UTF-8: garbled on a console with the default code page when
// written as bytes.
const std::string utf8Message =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x9C\x93";
const std::wstring wideMessage = L"Gr\u00FC\u00DFe \u2713";

void logInfo(const std::shared_ptr<spdlog::sinks::sink>& sink) {
  sink->set_formatter(makeLineFormatter());
  sink->log(spdlog::details::log_msg("/n", spdlogLevel(Level::Info), utf8Message));
}

// Standard output goes to handle while it lives, through a descriptor of its own.
class StandardOutputOn {
 public:
  explicit StandardOutputOn(int descriptor) : saved_(::_dup(1)) {
    std::fflush(stdout);
    ::_dup2(descriptor, 1);
  }
  ~StandardOutputOn() {
    std::fflush(stdout);
    ::_dup2(saved_, 1);
    ::_close(saved_);
  }
  StandardOutputOn(const StandardOutputOn&) = delete;
  StandardOutputOn& operator=(const StandardOutputOn&) = delete;

 private:
  int saved_;
};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Into a file: the formatted bytes exactly, UTF-8 and CR LF; colour only
// when asked for, as ANSI escapes around the level word.
TEST(ConsoleText, RedirectedStreamGetsTheBytesUnchanged) {
  struct Case {
    ConsoleColor color;
    std::string start;
  };
  const Case cases[] = {{ConsoleColor::Auto, "[Info    ] ["},
                        {ConsoleColor::Off, "[Info    ] ["},
                        {ConsoleColor::On, "[\x1b[32mInfo\x1b[0m    ] ["}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.color));
    qxtest::TempDir dir;
    const std::string path = dir.file("out.txt");
    const int file = ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
    ASSERT_GE(file, 0);
    {
      StandardOutputOn redirected(file);
      logInfo(Platform::makeStandardOutputSink(c.color));
    }
    ::_close(file);
    const std::string text = fileText(path);
    EXPECT_EQ(text.substr(0, c.start.size()), c.start) << text;
    const std::string end = "] [/n] " + utf8Message + "\r\n";
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
  }
}

// A console screen buffer: the characters read back are the message's, and
// only the level word carries the level's attributes. Where the process has
// no console, one is made for the test; a console without a screen buffer
// (Wine's headless one) cannot show the difference, and the case is skipped.
TEST(ConsoleText, ConsoleGetsUtf16AndColouredLevelWord) {
  // Fails where the process has a console without a window, as under Wine.
  if (::GetConsoleWindow() == nullptr) ::AllocConsole();
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO before{};
  if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode) ||
      !::GetConsoleScreenBufferInfo(console, &before))
    GTEST_SKIP() << "no console screen buffer to read back (Wine's headless console has none)";
  // Start on a fresh row, so that the line is read back from its start.
  const COORD start{0, static_cast<SHORT>(before.dwCursorPosition.Y + 1)};
  ASSERT_TRUE(::SetConsoleCursorPosition(console, start));
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
  ASSERT_GE(descriptor, 0);
  {
    StandardOutputOn redirected(descriptor);
    logInfo(Platform::makeStandardOutputSink(ConsoleColor::Auto));
  }
  std::wstring characters(200, L'\0');
  DWORD read = 0;
  ASSERT_TRUE(
      ::ReadConsoleOutputCharacterW(console, characters.data(), static_cast<DWORD>(characters.size()), start, &read));
  characters.resize(read);
  WORD attributes[6] = {};
  ASSERT_TRUE(::ReadConsoleOutputAttribute(console, attributes, 6, start, &read));
  ::_close(descriptor);  // closes the handle too

  EXPECT_EQ(characters.substr(0, 11), L"[Info    ] ");
  EXPECT_NE(characters.find(L"] [/n] " + wideMessage), std::wstring::npos);
  const WORD plain = before.wAttributes;
  const WORD green = static_cast<WORD>((plain & 0xF0) | FOREGROUND_GREEN);
  EXPECT_EQ(attributes[0], plain);                                    // "["
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(attributes[i], green) << i;  // "Info"
  EXPECT_EQ(attributes[5], plain);                                    // padding
}

}  // namespace
