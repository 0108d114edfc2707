// The findings of quorvixlog-check: what the library's parser reports while
// it reads a run, judged line by line, each finding at its file and line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "check/Finding.h"
#include "config/ParseListener.h"

namespace QuorvixLog::Check {

class Linter final : public ParseListener {
 public:
  // An option text of the command line, under the place name given.
  void textStarted(std::string place, std::string text);
  void textEnded();

  void fileStarted(std::string_view name, const std::filesystem::path& path) override;
  void fileEnded() override;
  void lineStarted(std::size_t number, std::string_view line) override;
  void unknownOption(std::string_view name) override;
  void loggerNamed(std::string_view path) override;
  void unknownLevelWord(std::string_view word) override;
  void unknownFormatWord(std::string_view word) override;
  void logFileNamed(std::string_view option, std::string_view path, std::string_view filename) override;
  void rotationWritten(std::string_view option, std::string_view path, std::string_view size,
                       std::string_view count) override;

  // The library's error (its result code and message) at the line being
  // parsed, with notes for that line
  // (a suggestion, a hint at what went wrong) and for the lines that included
  // its file. Outside any text it stands at place without a line; fileName,
  // when given, is the command-line file that was being opened.
  void libraryError(int code, const std::string& message, const std::string& place,
                    std::optional<std::string_view> fileName = std::nullopt);

  // What follows the failed line of the innermost text an error interrupted,
  // to parse on with the same run so that the rest of a file is checked too.
  // Taking it closes that text; resumeStarted opens it again, its lines
  // numbered on from the failed one, and textEnded closes it.
  struct Rest {
    std::string place;
    std::size_t failedLine = 0;
    std::string text;
  };
  std::optional<Rest> takeInterruptedText();
  void resumeStarted(const Rest& rest);

  // Every finding so far in line order, with those that need the whole run
  // (a file name that is also a logger path).
  std::vector<Finding> findings() const;

 private:
  struct Frame {
    std::string place;
    std::size_t line = 0;
    std::size_t lineOffset = 0;  // of a resumed text
    std::string text;            // of a command-line text
    std::filesystem::path file;  // of a configuration file
    std::string lineText;        // the line being parsed
  };
  // Findings print in the order of the events that raised them, also those
  // judged only at the end.
  struct Entry {
    std::size_t sequence;
    Finding finding;
  };
  struct FileName {
    std::size_t sequence;
    Finding at;  // its place, line and severity
    std::string option;
    std::string filename;
    bool loggerOmitted;
  };

  void add(Severity severity, std::string text, int code = 0);
  void lineNotes(std::vector<std::string>& notes) const;
  static std::string fileNameFinding(const FileName& file, const std::set<std::string>& loggers);

  std::vector<Frame> frames_;  // innermost last
  std::size_t sequence_ = 0;
  bool lineExplained_ = false;  // the line's oddity is reported already
  bool fileLoggerOmitted_ = false;
  std::vector<Entry> entries_;
  std::optional<std::size_t> hashWarning_;  // the entry of this line's '#' warning
  std::string hashText_;                    // the line's text from its '#' word on
  std::vector<FileName> fileNames_;
  std::set<std::string> loggerPaths_;
  std::string levelNote_;  // for this line's level or format word
};

}  // namespace QuorvixLog::Check
