#include "platform/NarrowPath.h"

#include <windows.h>

#include <limits>
#include <system_error>

namespace QuorvixLog::Platform {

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
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), inputLength, narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

}  // namespace QuorvixLog::Platform
