/*
 * Reads a file in binary mode and splits its bytes at CR LF, so a lone CR or LF stays inside its
 * line.
 */
#include "support/FileLines.h"

#include <fstream>
#include <iterator>

namespace qxtest {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> readLines(const std::string& path) {
  const std::string text = readFile(path);
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  // "a\r\n" gives one line: start becomes 3, the text's size.
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace qxtest
