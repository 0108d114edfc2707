#include "platform/NarrowPath.h"

#include <windows.h>

#include <limits>
#include <system_error>

namespace QuorvixLog::Platform {

// The code page that pathFromNarrow reads; a character it cannot hold is an
// error rather than a "?" that would name another file.
std::string narrowFromPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  if (wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::system_error(ERROR_INVALID_PARAMETER, std::system_category(), "file name conversion");
  const int inputLength = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), inputLength, nullptr, 0,
                                         nullptr, &lossy);
  if (length <= 0 || lossy)
    throw std::system_error(ERROR_NO_UNICODE_TRANSLATION, std::system_category(), "file name conversion");
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), inputLength, narrow.data(), length, nullptr,
                      nullptr);
  return narrow;
}

}  // namespace QuorvixLog::Platform
