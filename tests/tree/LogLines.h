// The message parts of the lines of a log file in the library's format.
#pragma once

#include <string>
#include <vector>

#include "support/FileLines.h"

namespace qxtest {

// What follows the "[name] " field; a line without the fields (a header
// line) is returned whole.
inline std::string messageOf(const std::string& line) {
  const auto name = line.rfind("] [");
  if (name == std::string::npos) return line;
  return line.substr(line.find("] ", name + 3) + 2);
}

inline std::vector<std::string> messagesIn(const std::string& path) {
  std::vector<std::string> messages;
  for (const std::string& line : readLines(path)) messages.push_back(messageOf(line));
  return messages;
}

}  // namespace qxtest
