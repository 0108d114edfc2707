// The findings of quorvixlog-check: what the library's parser reports while
// it reads a run, judged line by line, each finding at its file and line.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "check/Finding.h"
#include "config/ParseListener.h"

namespace QuorvixLog::Check {

class Linter final : public ParseListener {
 public:
  // An option text of the command line, under the place name given.
  void textStarted(std::string place);
  void textEnded();

  void fileStarted(std::string_view name, const std::filesystem::path& path) override;
  void fileEnded() override;
  void lineStarted(std::size_t number, std::string_view line) override;
  void unknownOption(std::string_view name) override;
  void loggerNamed(std::string_view path) override;
  void unknownLevelWord(std::string_view word) override;
  void logFileNamed(std::string_view option, std::string_view path, std::string_view filename) override;
  void rotationWritten(std::string_view option, std::string_view path, std::string_view size,
                       std::string_view count) override;

  // Every finding so far in line order, with those that need the whole run
  // (a file name that is also a logger path).
  std::vector<Finding> findings() const;
  std::size_t warningCount() const;

  // The library's error at the line being parsed, with the note made for
  // that line and the lines that included its file; at place, without a
  // line, when no text was being parsed.
  std::vector<Finding> errorFindings(const std::string& message, const std::string& place) const;

 private:
  struct Frame {
    std::string place;
    std::size_t line = 0;
  };
  // Findings print in the order of the events that raised them, also those
  // judged only at the end.
  struct Entry {
    std::size_t sequence;
    Finding finding;
  };
  struct FileName {
    std::size_t sequence;
    Frame at;
    std::string option;
    std::string path;
    std::string filename;
  };

  void warn(std::string text);
  static std::string fileNameFinding(const FileName& file, const std::set<std::string>& loggers);

  std::vector<Frame> frames_;  // innermost last
  std::size_t order_ = 0;  // of the line being parsed
  std::size_t sequence_ = 0;
  bool lineExplained_ = false;  // the line's oddity is reported already
  std::vector<Entry> entries_;
  std::vector<FileName> fileNames_;
  std::set<std::string> loggerPaths_;
  std::string levelNote_;
  std::size_t levelNoteOrder_ = 0;
};

}  // namespace QuorvixLog::Check
