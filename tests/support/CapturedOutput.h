// Catching what a test writes to standard output or standard error.
#pragma once

#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace qxtest {

// While it lives, the stream's descriptor goes to a file, so that whatever
// writes there (the C stream, the descriptor, the system handle behind it)
// is caught. bytes() gives it back exactly as written: GoogleTest's own
// capture reads its file in text mode, which on Windows drops the CR of each
// CR LF.
class CapturedOutput {
 public:
  explicit CapturedOutput(std::FILE* stream);
  ~CapturedOutput();
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Ends the capture (the stream writes where it did before) and returns
  // what was caught.
  std::string bytes();

 private:
  void restore();

  std::FILE* stream_;
  int descriptor_;
  int saved_ = -1;
  TempDir dir_;
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace qxtest
