#include "platform/Process.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace QuorvixLog::Platform {

// DllMain tells exit from unload by itself.
void watchProcessExit() noexcept {}

void registerForkHandlers(void (*)(), void (*)(), void (*)()) noexcept {}

// The wide name, so that any folder name reads back as it is on disk; the
// buffer grows for long paths (GetModuleFileNameW truncates silently).
std::filesystem::path executablePath() {
  constexpr DWORD longestPath = 32768;
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // The module of the process's executable, not this DLL.
    const DWORD length =
        GetModuleFileNameW(GetModuleHandleW(nullptr), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(std::move(buffer));
    }
    if (buffer.size() >= longestPath) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool shortTimedWaitsAreFine() noexcept { return false; }

void keepTimedWaitsShort() noexcept {}

void breakIntoDebugger() noexcept {
  DebugBreak();
  std::abort();
}

namespace {

std::string utf8OfWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int inputLength = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), inputLength, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), inputLength, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// The C runtime's rules, without SHELL32's CommandLineToArgvW: the program's
// name ends at a space outside quotes (no escapes in it); in the arguments,
// 2n backslashes before a quote give n and the quote opens or closes, 2n + 1
// give n and a literal quote, and other backslashes stay.
std::vector<std::wstring> splitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> words;
  bool quoted = false;
  while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
    if (*line == L'"') quoted = !quoted;
    ++line;
  }
  while (true) {
    while (*line == L' ' || *line == L'\t') ++line;
    if (*line == L'\0') return words;
    std::wstring word;
    quoted = false;
    while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
      std::size_t backslashes = 0;
      while (*line == L'\\') {
        ++backslashes;
        ++line;
      }
      if (*line == L'"') {
        word.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          word += L'"';
        } else {
          quoted = !quoted;
        }
        ++line;
      } else {
        word.append(backslashes, L'\\');
        if (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) word += *line++;
      }
    }
    words.push_back(std::move(word));
  }
}

}  // namespace

// main's narrow arguments are in the ANSI code page, which loses every
// character outside it; the wide command line has them all.
std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (const std::wstring& word : splitCommandLine(GetCommandLineW())) arguments.push_back(utf8OfWide(word));
  if (arguments.empty() && argc > 1) return std::vector<std::string>(argv + 1, argv + argc);
  return arguments;
}

}  // namespace QuorvixLog::Platform
