// The library's exception classes. Each maps to one result code at the C
// interface (see ErrorBoundary.h). Includes nothing of the library, so that
// every room may use it.
#pragma once

#include <stdexcept>
#include <string>

namespace QuorvixLog {

#define QX_LOG_DECLARE_EXCEPTION(Name)                                         \
  class Name : public std::runtime_error {                                     \
   public:                                                                     \
    explicit Name(const std::string& message) : std::runtime_error(message) {} \
    explicit Name(const char* message) : std::runtime_error(message) {}        \
  }

QX_LOG_DECLARE_EXCEPTION(NameCollisionException);
QX_LOG_DECLARE_EXCEPTION(InvalidNameException);
QX_LOG_DECLARE_EXCEPTION(InvalidConfigurationException);
// A failure of an output that still took the record (a log file rotation
// that could not rename): reported through the logger's error handler, never
// handed to the caller as a failure of the record.
QX_LOG_DECLARE_EXCEPTION(RecordKeptException);

#undef QX_LOG_DECLARE_EXCEPTION

}  // namespace QuorvixLog
