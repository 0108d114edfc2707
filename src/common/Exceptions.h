// The library's exception classes. Each maps to one result code at the C
// interface (see ErrorBoundary.h). Includes nothing of the library, so that
// every room may use it.
#pragma once

#include <stdexcept>
#include <string>

namespace QuorvixLog {

#define QX_LOG_DECLARE_EXCEPTION(Name)                                \
  class Name : public std::runtime_error {                            \
   public:                                                            \
    explicit Name(const std::string& message) : std::runtime_error(message) {} \
    explicit Name(const char* message) : std::runtime_error(message) {}        \
  }

QX_LOG_DECLARE_EXCEPTION(NameCollisionException);
QX_LOG_DECLARE_EXCEPTION(InvalidNameException);
QX_LOG_DECLARE_EXCEPTION(InvalidConfigurationException);

#undef QX_LOG_DECLARE_EXCEPTION

}  // namespace QuorvixLog
