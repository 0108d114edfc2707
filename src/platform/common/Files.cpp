// What a log file handle does the same on every system: -1 is the closed
// value of a descriptor and of INVALID_HANDLE_VALUE alike.
#include "platform/Files.h"

#include <utility>

namespace QuorvixLog::Platform {

LogFileHandle::~LogFileHandle() { close(); }

LogFileHandle::LogFileHandle(LogFileHandle&& other) noexcept : native_(std::exchange(other.native_, -1)) {}

LogFileHandle& LogFileHandle::operator=(LogFileHandle&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, -1);
  }
  return *this;
}

}  // namespace QuorvixLog::Platform
