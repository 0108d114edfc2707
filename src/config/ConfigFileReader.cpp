/*
 * Loads one named file into a configuration run: the path is resolved, checked against the run,
 * read whole and then parsed. run.filesRead carries the state between calls, both bounding how
 * many files are read and exposing repeats. Its checks therefore come before the new path is
 * added.
 */
#include "config/ConfigFileReader.h"

#include <algorithm>
#include <string>

#include "common/Exceptions.h"
#include "common/Limits.h"
#include "config/ErrorTexts.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionParser.h"
#include "config/ParseListener.h"
#include "platform/Files.h"

namespace QuorvixLog {

namespace {

constexpr std::size_t maxFilesBeforeNext = 100;
[[noreturn]] void failConfigFile(const char* before, std::string_view name, const char* after) {
  std::string message(before);
  message.append(name).append(after);
  throw InvalidConfigurationException(message);
}

std::string readContents(const std::filesystem::path& path, std::string_view name) {
  std::string contents;
  // The failing cases need no break, since failConfigFile always throws.
  switch (Platform::readWholeFile(path, contents, maxConfigFileSize)) {
    case Platform::ReadResult::TooLarge:
      failConfigFile(ConfigErrorText::fileTooLargeBefore, name,
                     (ConfigErrorText::fileTooLargeAfter + std::to_string(maxConfigFileSize) + " bytes").c_str());
    case Platform::ReadResult::OpenFailed:
      failConfigFile(ConfigErrorText::openFailedBefore, name, ConfigErrorText::fileNameAfter);
    case Platform::ReadResult::ReadFailed:
      failConfigFile(ConfigErrorText::readFailedBefore, name, ConfigErrorText::fileNameAfter);
    case Platform::ReadResult::Read:
      break;
  }
  return contents;
}

}  // namespace

void readConfigFile(ConfigurationRun& run, std::string_view name, bool optional) {
  // Tested before the path is added: with 100 entries one more file is still read, with 101 the
  // call throws.
  if (run.filesRead.size() > maxFilesBeforeNext) throw InvalidConfigurationException(ConfigErrorText::tooManyFiles);
  const std::filesystem::path path = Platform::absolutePath(pathOfFileName(name));
  // path's own comparison: element by element, exact characters, runs of
  // separators as one (on Windows "/" and "\" alike).
  if (std::find(run.filesRead.begin(), run.filesRead.end(), path) != run.filesRead.end())
    throw InvalidConfigurationException(ConfigErrorText::circularFiles);
  if (!Platform::pathExists(path)) {
    if (optional) return;
    failConfigFile(ConfigErrorText::fileNotFoundBefore, name, ConfigErrorText::fileNotFoundAfter);
  }
  const std::string contents = readContents(path, name);
  // Recorded before parsing, so that a read of the same file during parseOptions is refused. The
  // entry is not removed here afterwards, so a later repeat in the run is refused too, nested or
  // not.
  run.filesRead.push_back(path);
  if (run.listener != nullptr) run.listener->fileStarted(name, path);
  parseOptions(run, contents);  // which ends the text at its first NUL
  // Reached only when parseOptions returns; if it throws, the listener gets no fileEnded for this
  // file.
  if (run.listener != nullptr) run.listener->fileEnded();
}

}  // namespace QuorvixLog
