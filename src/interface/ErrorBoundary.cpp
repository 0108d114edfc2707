/*
 * Lets a refusal store its message and return its code in one statement, without throwing.
 */
#include "interface/ErrorBoundary.h"

namespace QuorvixLog {

int failWithMessage(int code, std::string message) {
  setLastErrorMessage(std::move(message));
  return code;
}

}  // namespace QuorvixLog
