// Reading log files back in tests.
#pragma once

#include <string>
#include <vector>

namespace qxtest {

// The whole file as bytes; empty when it does not exist.
std::string readFile(const std::string& path);

// The file split after each CR LF; each line without its CR LF. A last line
// without CR LF is returned as it is.
std::vector<std::string> readLines(const std::string& path);

}  // namespace qxtest
