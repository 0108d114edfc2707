// The error boundary: runs an export's body and turns every exception that
// leaves it into a result code, storing the exception's text as the thread's
// last error message. No exception ever crosses the C interface.
#pragma once

#include <exception>
#include <new>

#include "QuorvixLog.h"
#include "common/Exceptions.h"
#include "interface/LastError.h"

namespace QuorvixLog {

// A null handle or required pointer, or an unregistered handle, handed to an
// export (code 10). Internal to the interface room.
class InvalidArgumentException : public std::runtime_error {
 public:
  explicit InvalidArgumentException(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {
// Stores the message; storing may itself run out of memory, and that must not
// escape either.
inline int failWith(int code, const char* what) noexcept {
  try {
    setLastErrorMessage(what);
  } catch (...) {
  }
  return code;
}
}  // namespace detail

// Runs body (returning int) and maps exceptions to codes. The library's own
// classes are tested before std::exception, from which they all derive.
template <class Body>
int runInErrorBoundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const NameCollisionException& e) {
    return detail::failWith(QX_LOG_RESULT_NAME_COLLISION, e.what());
  } catch (const InvalidNameException& e) {
    return detail::failWith(QX_LOG_RESULT_INVALID_NAME, e.what());
  } catch (const InvalidConfigurationException& e) {
    return detail::failWith(QX_LOG_RESULT_INVALID_CONFIGURATION, e.what());
  } catch (const InvalidArgumentException& e) {
    return detail::failWith(QX_LOG_RESULT_INVALID_ARGUMENT, e.what());
  } catch (const std::exception& e) {
    return detail::failWith(QX_LOG_RESULT_ERROR, e.what());
  } catch (...) {
    return detail::failWith(QX_LOG_RESULT_ERROR, "Unknown error");
  }
}

// Returns code after storing message as the last error message (for the
// direct codes that carry one).
int failWithMessage(int code, std::string message);

}  // namespace QuorvixLog
