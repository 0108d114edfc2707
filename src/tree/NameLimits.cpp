#include "tree/NameLimits.h"

#include <fmt/format.h>

#include <string>

#include "common/Exceptions.h"
#include "common/Limits.h"

namespace QuorvixLog {
namespace {

// Only the start of an overlong name goes into the message.
std::string startOfName(std::string_view name) { return std::string(name.substr(0, 40)) + "..."; }

}  // namespace

void throwNameTooLong(std::string_view name) {
  throw InvalidNameException(
      fmt::format("The logger name \"{}\" is longer than the limit of {} bytes", startOfName(name), maxNameLength));
}

void throwNameTooDeep(std::string_view name) {
  throw InvalidNameException(
      fmt::format("The logger name \"{}\" has more than the limit of {} components", startOfName(name), maxNameDepth));
}

// The fully qualified form has a separator before each component and no
// trailing one; a name without a leading separator gains one.
void checkNameLimits(std::string_view name) {
  std::string_view rest = name;
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return;
  if (rest.size() + 1 > maxNameLength) throwNameTooLong(name);
  std::size_t components = 1;
  for (const char byte : rest) {
    if (byte == '/' && ++components > maxNameDepth) throwNameTooDeep(name);
  }
}

}  // namespace QuorvixLog
