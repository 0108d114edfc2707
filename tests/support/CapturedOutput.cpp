/*
 * Sends a stream's descriptor to a file in a temporary directory and puts it back once, when the
 * bytes are asked for or on destruction, whichever comes first.
 */
#include "support/CapturedOutput.h"

#include <unistd.h>

#include <stdexcept>

#include "support/FileLines.h"

namespace qxtest {

CapturedOutput::CapturedOutput(std::FILE* stream)
    : stream_(stream), descriptor_(fileno(stream)), path_(dir_.file("captured")) {
  std::fflush(stream_);
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) throw std::runtime_error("cannot create " + path_);
  saved_ = dup(descriptor_);
  if (saved_ < 0 || dup2(fileno(file_), descriptor_) < 0) throw std::runtime_error("cannot redirect the stream");
}

CapturedOutput::~CapturedOutput() { restore(); }

std::string CapturedOutput::bytes() {
  restore();
  return readFile(path_);
}

void CapturedOutput::restore() {
  if (saved_ < 0) return;
  // Buffered text must go out while the descriptor still leads to the file.
  std::fflush(stream_);
  dup2(saved_, descriptor_);
  close(saved_);
  saved_ = -1;
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace qxtest
