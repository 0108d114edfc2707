// What a socket does the same on both systems; closing differs (close,
// closesocket).
#include "platform/Sockets.h"

namespace QuorvixLog::Platform {

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    other.handle_ = invalid;
  }
  return *this;
}

}  // namespace QuorvixLog::Platform
