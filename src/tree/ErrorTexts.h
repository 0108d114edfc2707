// The texts of the tree's refusals, in one place: they reach clients as the
// last error message, and clients and tests compare them. Each "{}" is
// filled with fmt::format (the name, then the limit).
#pragma once

namespace QuorvixLog::TreeErrorText {

constexpr const char* duplicateRoot = "Cannot create duplicate root logger";
constexpr const char* nameTaken = "A logger with the name \"{}\" already exists";
constexpr const char* consecutiveSeparators = "The logger name \"{}\" contains consecutive hierarchy separators";
constexpr const char* trailingSeparator = "The logger name \"{}\" ends with a hierarchy separator";
constexpr const char* nameTooLong = "The logger name \"{}\" is longer than the limit of {} bytes";
constexpr const char* nameTooDeep = "The logger name \"{}\" has more than the limit of {} components";

}  // namespace QuorvixLog::TreeErrorText
