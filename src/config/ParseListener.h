// What the parser saw, told to a tool that explains a configuration (the
// checker). The library itself parses without a listener; every call is made
// before the parser acts on what it reports, so a listener also hears about
// the line that then fails.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace QuorvixLog {

class ParseListener {
 public:
  virtual ~ParseListener() = default;

  // A configuration file's contents are about to be parsed: the name as
  // written and the absolute path it was read from. fileEnded follows only
  // when the whole file parsed; after an error the files that were being
  // parsed are still open, innermost last.
  virtual void fileStarted(std::string_view name, const std::filesystem::path& path) = 0;
  virtual void fileEnded() = 0;

  // Each non-blank line of a text, trimmed, with its 1-based number.
  virtual void lineStarted(std::size_t number, std::string_view line) = 0;

  // A line whose option name is not an option; the line is ignored.
  virtual void unknownOption(std::string_view name) = 0;

  // A logger argument resolved to the key of a record.
  virtual void loggerNamed(std::string_view path) = 0;

  // A level word that the level table does not know; the parse fails next.
  virtual void unknownLevelWord(std::string_view word) = 0;

  // A format word that log-format does not know; the parse fails next.
  virtual void unknownFormatWord(std::string_view word) = 0;

  // A log file option's file name and, when rotation values are written,
  // their texts (empty when the defaults apply).
  virtual void logFileNamed(std::string_view option, std::string_view path, std::string_view filename) = 0;
  virtual void rotationWritten(std::string_view option, std::string_view path, std::string_view size,
                               std::string_view count) = 0;

 protected:
  ParseListener() = default;
  ParseListener(const ParseListener&) = default;
  ParseListener& operator=(const ParseListener&) = default;
};

}  // namespace QuorvixLog
