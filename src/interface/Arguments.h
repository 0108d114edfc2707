// Checks of the arguments an export receives. Each is one compare on the
// good path; a bad argument throws InvalidArgumentException (code 10) with a
// message that names it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "interface/ErrorBoundary.h"

namespace QuorvixLog {

[[noreturn]] void throwNullArgument(const char* argumentName);
[[noreturn]] void throwUnknownChoice(const char* argumentName);

// A handle or out-pointer that must not be null.
template <class T>
T& required(T* pointer, const char* argumentName) {
  if (pointer == nullptr) throwNullArgument(argumentName);
  return *pointer;
}

[[noreturn]] void throwUnregisteredHandle(const char* argumentName, const char* kind);

// A handle that must be a live record of registry: a null, released or bogus
// pointer is refused before anything binds or reads it (kind names the
// handle's type in the message: "logger", "sink").
template <class Handle, class Registry>
Handle& registeredHandle(const Registry& registry, Handle* pointer, const char* argumentName, const char* kind) {
  if (pointer == nullptr) throwNullArgument(argumentName);
  if (!registry.isRegistered(pointer)) throwUnregisteredHandle(argumentName, kind);
  return *pointer;
}

// A (pointer, length) text; null with length 0 is the empty text.
inline std::string_view textArgument(const char* text, std::size_t length, const char* argumentName) {
  if (text == nullptr) {
    if (length != 0) throwNullArgument(argumentName);
    return {};
  }
  return std::string_view(text, length);
}

// One of an export's numbered choices, already looked up: an unknown number
// throws "Invalid argument: <name> is not one of its constants".
template <class T>
T choiceArgument(const std::optional<T>& choice, const char* argumentName) {
  if (!choice) throwUnknownChoice(argumentName);
  return *choice;
}

// An option text: null is the empty text whatever the length, and the text
// ends at its first NUL.
std::string_view optionTextArgument(const char* text, std::size_t length) noexcept;

}  // namespace QuorvixLog
