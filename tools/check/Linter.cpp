#include "check/Linter.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "check/NearestName.h"
#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionTable.h"
#include "config/WholeNumber.h"
#include "outputs/format/LineFormatter.h"
#include "platform/FileAccess.h"

namespace QuorvixLog::Check {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

bool looksLikeComment(std::string_view line) {
  return line.substr(0, 1) == "#" || line.substr(0, 1) == ";" || line.substr(0, 2) == "//";
}

std::vector<std::string_view> optionNameList() { return {optionNames.begin(), optionNames.end()}; }

std::vector<std::string_view> levelNameList() {
  std::vector<std::string_view> names;
  for (const LevelName& entry : levelTable) names.push_back(entry.name);
  return names;
}

std::string unknownOptionText(std::string_view name) {
  std::string text = "unknown option " + inQuotes(name) + " is ignored";
  const auto names = optionNameList();
  const auto nearest = nearestName(name, names);
  if (nearest && equalsIgnoringCase(*nearest, name))
    return text + ": option names are case-sensitive, did you mean " + inQuotes(*nearest) + "?";
  if (nearest) return text + "; did you mean " + inQuotes(*nearest) + "?";
  return text;
}

std::optional<WholeNumberParts> numberParts(std::string_view text, std::string_view option) {
  try {
    return splitWholeNumber(text, option);
  } catch (const std::exception&) {
    return std::nullopt;  // the library's own error follows
  }
}

std::string loggerName(std::string_view path) { return path == "/" ? std::string() : std::string(path); }

}  // namespace

void Linter::textStarted(std::string place) { frames_.push_back({std::move(place), 0}); }
void Linter::textEnded() { frames_.pop_back(); }

void Linter::fileStarted(std::string_view name, const std::filesystem::path& path) {
  // A name with the prefix shows where it led; others as written, relative
  // to the working directory like the library reads them.
  textStarted(afterExecutableDirectoryPrefix(name) ? path.string() : std::string(name));
}

void Linter::fileEnded() { textEnded(); }

void Linter::warn(std::string text) {
  // Every parse of the checker runs inside a text or a file.
  const Frame at = frames_.empty() ? Frame{"quorvixlog-check", 0} : frames_.back();
  entries_.push_back({sequence_++, {at.place, at.line, Severity::Warning, std::move(text)}});
}

void Linter::lineStarted(std::size_t number, std::string_view line) {
  frames_.back().line = number;
  ++order_;
  lineExplained_ = false;
  if (number == 1 && line.substr(0, byteOrderMark.size()) == byteOrderMark) {
    warn(
        "byte-order mark before the first option: it becomes part of the option name and the line is ignored; "
        "save the file without it");
    lineExplained_ = true;
    line.remove_prefix(byteOrderMark.size());
  }
  if (looksLikeComment(line)) {
    warn("this looks like a comment, but the option language has none: the line is ignored only because " +
         inQuotes(line.substr(0, line.find(' '))) + " is no option name");
    lineExplained_ = true;
  }
  if (line.find('\t') != std::string_view::npos) {
    warn("a tab where a space must be: only spaces separate an option name and its arguments");
    lineExplained_ = true;
  }
}

void Linter::unknownOption(std::string_view name) {
  if (!lineExplained_) warn(unknownOptionText(name));
}

void Linter::loggerNamed(std::string_view path) {
  loggerPaths_.insert(std::string(path));
  if (path.find("//") != std::string_view::npos)
    warn("logger path " + inQuotes(path) +
         " contains consecutive hierarchy separators: applying it fails (code 3) once the loggers before them "
         "exist");
}

void Linter::unknownLevelWord(std::string_view word) {
  const auto names = levelNameList();
  const auto nearest = nearestName(word, names);
  levelNote_ = nearest ? "did you mean " + inQuotes(*nearest) + "?" : std::string();
  levelNoteOrder_ = order_;
}

void Linter::logFileNamed(std::string_view option, std::string_view path, std::string_view filename) {
  fileNames_.push_back({sequence_++, frames_.back(), std::string(option), std::string(path), std::string(filename)});
}

void Linter::rotationWritten(std::string_view option, std::string_view path, std::string_view size,
                             std::string_view count) {
  if (size.empty()) return;  // the defaults
  const auto sizeParts = numberParts(size, option);
  const auto countParts = numberParts(count, option);
  if (!sizeParts || !countParts) return;
  const auto factor = sizeUnitFactor(sizeParts->rest);
  const std::uint64_t bytes = sizeParts->value * factor.value_or(1);
  if (sizeParts->negative)
    warn("size " + inQuotes(size) + " is negative: it wraps around to " + std::to_string(bytes) + " bytes");
  if (!sizeParts->rest.empty() && !factor)
    warn("size " + inQuotes(size) + ": " + inQuotes(sizeParts->rest) + " is no unit and is ignored, the size is " +
         std::to_string(bytes) + " bytes (units: k, M, G, each 1024 times the one before)");
  if (countParts->negative)
    warn("count " + inQuotes(count) + " is negative: it wraps around to " + std::to_string(countParts->value));
  if (!countParts->rest.empty())
    warn("count " + inQuotes(count) + ": counts take no unit, " + inQuotes(countParts->rest) +
         " is ignored and the count is " + std::to_string(countParts->value));
  if (const char* refusal = Rotation{bytes, countParts->value}.refusal()) {
    warn(std::string(refusal) + " (applying fails, code 1)");
  } else if (bytes < emptyLineLength(loggerName(path))) {
    warn("size " + std::to_string(bytes) + " bytes is smaller than one line of " + std::string(path) +
         ": every record starts a new file, and only the last " + std::to_string(countParts->value + 1) +
         " records are kept");
  }
}

std::string Linter::fileNameFinding(const FileName& file, const std::set<std::string>& loggers) {
  const std::string asLogger = file.filename.front() == '/' ? file.filename : "/" + file.filename;
  if (loggers.count(asLogger) != 0)
    return "file name " + inQuotes(file.filename) + " is also the logger path " + inQuotes(asLogger) +
           ": is the logger argument missing or in the wrong place? (" + file.option + " [logger] filename ...)";
  if (afterExecutableDirectoryPrefix(file.filename)) return {};
  try {
    const std::filesystem::path path = Platform::pathFromNarrow(file.filename);
    if (!path.is_relative()) return {};
    return "log file " + inQuotes(file.filename) +
           " is relative to the working directory, which whoever starts the program chooses: started here it is " +
           Platform::absolutePath(path).string() + "; '{EXE_DIR}/" + file.filename +
           "' would put it beside the executable";
  } catch (const std::exception& e) {
    return "log file " + inQuotes(file.filename) + " names no file here: " + e.what();
  }
}

std::vector<Finding> Linter::findings() const {
  std::vector<Entry> all = entries_;
  for (const FileName& file : fileNames_) {
    std::string text = fileNameFinding(file, loggerPaths_);
    if (text.empty()) continue;
    all.push_back({file.sequence, {file.at.place, file.at.line, Severity::Warning, std::move(text)}});
  }
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  std::vector<Finding> out;
  for (Entry& entry : all) out.push_back(std::move(entry.finding));
  return out;
}

std::size_t Linter::warningCount() const { return findings().size(); }

std::vector<Finding> Linter::errorFindings(const std::string& message, const std::string& place) const {
  if (frames_.empty()) return {{place, 0, Severity::Error, message}};
  std::vector<Finding> out{{frames_.back().place, frames_.back().line, Severity::Error, message}};
  if (!levelNote_.empty() && levelNoteOrder_ == order_)
    out.push_back({frames_.back().place, frames_.back().line, Severity::Note, levelNote_});
  for (auto frame = frames_.rbegin() + 1; frame != frames_.rend(); ++frame)
    out.push_back({frame->place, frame->line, Severity::Note, "included from here"});
  return out;
}

}  // namespace QuorvixLog::Check
