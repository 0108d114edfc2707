/*
 * Keeps the throwing paths and their message building out of the inline checks, and bounds option
 * texts. Each thrower puts the argument's name into the text that the error boundary later stores.
 */
#include "interface/Arguments.h"

#include <cstring>

namespace QuorvixLog {

void throwNullArgument(const char* argumentName) {
  throw InvalidArgumentException(std::string("Invalid argument: ") + argumentName + " is null");
}

void throwUnknownChoice(const char* argumentName) {
  throw InvalidArgumentException(std::string("Invalid argument: ") + argumentName + " is not one of its constants");
}


void throwUnregisteredHandle(const char* argumentName, const char* kind) {
  throw InvalidArgumentException(std::string("Invalid argument: ") + argumentName + " is not a registered " + kind +
                                 " handle");
}

std::string_view optionTextArgument(const char* text, std::size_t length) noexcept {
  if (text == nullptr) return {};
  // The search stops at length, so the text needs no NUL: "ab\0cd" with length 5 gives a view of
  // 2, "abcd" with length 4 gives all 4.
  const void* nul = std::memchr(text, '\0', length);
  return std::string_view(text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length);
}

}  // namespace QuorvixLog
