/*
 * Collects findings while a configuration run is parsed. The text and file methods keep a stack of
 * open inputs; lineStarted sets the current line and its hints, and the later calls for that line
 * build on them. Entries carry a running sequence number, so a late judgement can still be put in
 * its place. After a library error, libraryError adds notes, takeInterruptedText hands back what
 * follows the failed line, and resumeStarted opens it again with the old numbering. Log file names
 * wait until findings(), because they are compared with the loggers of the whole run.
 */
#include "check/Linter.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "check/NearestName.h"
#include "common/Exceptions.h"
#include "common/Limits.h"
#include "common/LogLevels.h"
#include "common/Rotation.h"
#include "config/ExecutableDirectory.h"
#include "config/OptionTable.h"
#include "config/WholeNumber.h"
#include "outputs/format/LineFormatter.h"
#include "outputs/format/RecordFormat.h"
#include "outputs/syslog/SyslogTarget.h"
#include "platform/Files.h"
#include "tree/NameLimits.h"

namespace QuorvixLog::Check {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Looks at the very first characters, so an indented '#' does not count. substr clamps its length,
// which makes empty and one-character lines harmless here.
bool looksLikeComment(std::string_view line) {
  return line.substr(0, 1) == "#" || line.substr(0, 1) == ";" || line.substr(0, 2) == "//";
}

std::vector<std::string_view> optionNameList() { return {optionNames.begin(), optionNames.end()}; }

bool isOptionName(std::string_view name) {
  return std::find(optionNames.begin(), optionNames.end(), name) != optionNames.end();
}

bool isFileOption(std::string_view name) { return name == Option::File || name == Option::ImportantFile; }

bool isRotationKeyword(std::string_view word) { return word == "rotate" || word == "rotate-on-open"; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view word) { return !word.empty() && std::all_of(word.begin(), word.end(), isDigit); }

// The words of an argument text, split at runs of spaces as the parser does.
std::vector<std::string_view> wordsOf(std::string_view text) {
  // The words are views into text and must not outlive it. None is empty, which lets callers use
  // front() without a test. For 'a  b' the loop cuts at 0 to 1, skips both spaces and cuts at 3 to
  // 4.
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while ((position = text.find_first_not_of(' ', position)) != std::string_view::npos) {
    // Without a further space find gives npos, and the minimum turns that into the end of the
    // text.
    const std::size_t end = std::min(text.find(' ', position), text.size());
    words.push_back(text.substr(position, end - position));
    position = end;
  }
  return words;
}

// Both members view the line they were split from, so that line has to stay alive and unchanged
// while they are used.
struct OptionLine {
  std::string_view name;
  std::vector<std::string_view> arguments;
};

// Splits at the first space: 'log-level /net debug' gives the name 'log-level' and the arguments
// '/net' and 'debug'. A line that starts with a space gets an empty name.
OptionLine optionLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return {line, {}};
  return {line.substr(0, space), wordsOf(line.substr(space + 1))};
}

// The forms of the file options whose logger argument is left out.
bool fileLoggerOmitted(const std::vector<std::string_view>& a) {
  // Matches 'app.log', 'app.log rotate' and 'app.log rotate 10M 5'. In '/net app.log rotate' the
  // second word is no keyword, so the logger counts as given.
  return a.size() == 1 || ((a.size() == 2 || a.size() == 4) && isRotationKeyword(a[1]));
}

std::vector<std::string_view> levelNameList() {
  std::vector<std::string_view> names;
  for (const LevelName& entry : levelTable) names.push_back(entry.name);
  return names;
}

// Level words of other conventions that no edit distance leads to.
struct LevelAlias {
  std::string_view word;
  std::string_view level;
  std::string_view why;
};
constexpr LevelAlias levelAliases[] = {
    {"fatal", "critical", "the most severe level"},
    {"emergency", "critical", "the most severe level"},
    {"alert", "critical", "the most severe level"},
    {"notice", "info", "there is no level between info and warning"},
};

std::string levelSuggestion(std::string_view word) {
  // The aliases go first, so that 'fatal' leads to 'critical' with its reason and not to whatever
  // name happens to be spelled most like it. An empty result means no suggestion, and lineNotes
  // then adds nothing.
  for (const LevelAlias& alias : levelAliases) {
    if (equalsIgnoringCase(word, alias.word))
      return "did you mean " + inQuotes(alias.level) + "? (" + std::string(alias.why) + ")";
  }
  const auto names = levelNameList();
  const auto nearest = nearestName(word, names);
  return nearest ? "did you mean " + inQuotes(*nearest) + "?" : std::string();
}

// The value word of a "[logger] value" line, when the line has one or two
// arguments.
std::optional<std::string_view> valueWord(const std::vector<std::string_view>& arguments) {
  // With more than two words it is unclear which one was meant as the value, so there is nothing
  // to suggest for.
  if (arguments.empty() || arguments.size() > 2) return std::nullopt;
  return arguments.back();
}

bool isBooleanOn(std::string_view word) { return word == "on" || word == "true" || word == "1"; }

// Words of other conventions for the colour choices.
struct ValueAlias {
  std::string_view word;
  std::string_view value;
};
constexpr ValueAlias colorAliases[] = {
    {"always", "on"}, {"true", "on"}, {"1", "on"}, {"never", "off"}, {"false", "off"}, {"0", "off"}, {"none", "off"},
};

// A suggestion for a value the console options refuse.
std::string consoleValueSuggestion(std::string_view option, std::string_view word) {
  if (option == Option::ConsoleColor) {
    // Exact equivalents come before the spelling distance: 'never' means 'off' however the letters
    // compare.
    for (const ValueAlias& alias : colorAliases) {
      if (equalsIgnoringCase(word, alias.word)) return "did you mean " + inQuotes(alias.value) + "?";
    }
    if (word == "split") return "'split' is a value of log-console; the colour's values are auto, on and off";
    // "off" first: "of" is as near to "on", and more likely meant it.
    const std::vector<std::string_view> values{"auto", "off", "on"};
    const auto nearest = nearestName(word, values);
    return nearest ? "did you mean " + inQuotes(*nearest) + "?" : "the values are auto, on and off";
  }
  const std::vector<std::string_view> values{"split", "off", "on", "true", "false"};
  const auto nearest = nearestName(word, values);
  // The nearest name has the same letters and differs at most in case, as 'ON' does from 'on'. The
  // message then names case as the cause, since a plain 'did you mean' would be easy to misread.
  if (nearest && equalsIgnoringCase(*nearest, word))
    return "values are case-sensitive: did you mean " + inQuotes(*nearest) + "?";
  return nearest ? "did you mean " + inQuotes(*nearest) + "?" : "the values are on, off and split";
}

std::string unknownOptionText(std::string_view name) {
  std::string text = "unknown option " + inQuotes(name) + " is ignored";
  const auto names = optionNameList();
  const auto nearest = nearestName(name, names);
  // The case-only match has to be tested before the general one, which would also accept it and
  // hide the real reason.
  if (nearest && equalsIgnoringCase(*nearest, name))
    return text + ": option names are case-sensitive, did you mean " + inQuotes(*nearest) + "?";
  if (nearest) return text + "; did you mean " + inQuotes(*nearest) + "?";
  return text;
}

// Returns nothing for a text that splitWholeNumber refuses, so rotationWritten stays silent and
// the same mistake is not reported twice.
std::optional<WholeNumberParts> numberParts(std::string_view text, std::string_view option) {
  try {
    return splitWholeNumber(text, option);
  } catch (const std::exception&) {
    return std::nullopt;  // the library's own error follows
  }
}

// The root logger is written '/' but has the empty name; other paths serve as the name unchanged.
// The line length in rotationWritten is worked out from this name.
std::string loggerName(std::string_view path) { return path == "/" ? std::string() : std::string(path); }

// Where a configuration file that is not there was looked for; nothing when
// it is there (then another failure stopped the reading).
std::optional<std::string> missingFileNote(std::string_view name, bool included) {
  try {
    const std::filesystem::path path = Platform::absolutePath(pathOfFileName(name));
    if (Platform::pathExists(path)) return std::nullopt;
    std::string note = "looked for " + shownPath(path);
    // The longer explanation is for an include with a plain relative name. A file from the command
    // line, a name with the {EXE_DIR} prefix and an absolute path get just the place that was
    // searched.
    if (!included || afterExecutableDirectoryPrefix(name) || !Platform::pathFromNarrow(name).is_relative()) return note;
    return note +
           ": an include is relative to the working directory, not to the folder of the file that names it; "
           "'{EXE_DIR}/" +
           std::string(name) + "' would look beside the executable";
  } catch (const std::exception&) {
    return std::nullopt;  // the name names no file; the library's message says so
  }
}

// Hints for a file option line the library refused.
void fileOptionNotes(const std::vector<std::string_view>& a, std::vector<std::string>& notes) {
  const auto keyword = std::find_if(a.begin(), a.end(), isRotationKeyword);
  if (keyword == a.end()) return;
  const std::size_t k = static_cast<std::size_t>(keyword - a.begin());
  // The first word after the keyword is the size, so a separate unit can stand at k + 2 at the
  // earliest. For 'app.log rotate 10 M 5', k is 1; at i = 3 the words '10' and 'M' are joined into
  // the hint '10M'.
  for (std::size_t i = k + 2; i < a.size(); ++i) {
    if (allDigits(a[i - 1]) && sizeUnitFactor(a[i])) {
      notes.push_back("a size and its unit are written together: " +
                      inQuotes(std::string(a[i - 1]) + std::string(a[i])));
      return;
    }
  }
  // Exactly one word follows the keyword and it starts with a digit: 'app.log rotate 10M' has k =
  // 1 and 3 words, so the hint proposes 'rotate 10M 5'.
  if (a.size() == k + 2 && isDigit(a[k + 1].front()))
    notes.push_back(
        "a size needs a count after it: " + inQuotes(std::string(a[k]) + " " + std::string(a[k + 1]) + " 5") +
        " keeps 5 files besides the current one; " + inQuotes(a[k]) + " alone takes 1048576 bytes and 5 files");
}

// Hints for a log-syslog line the library refused: the nearest facility
// name, the scheme a bare HOST:PORT lacks.
void syslogOptionNotes(const std::vector<std::string_view>& a, std::vector<std::string>& notes) {
  std::vector<std::string_view> facilities;
  for (const SyslogFacilityName& entry : syslogFacilities) facilities.push_back(entry.name);
  for (std::string_view word : a) {
    // Targets with a scheme are sorted out first, because they contain a colon too and would
    // otherwise be taken for a bare HOST:PORT below.
    if (word.find("://") != std::string_view::npos) {
      if (word.substr(0, 6) == "tls://" || word.substr(0, 7) == "relp://")
        notes.push_back("the library sends plain TCP: let a local rsyslog forward over TLS (docs/remote-outputs.md)");
      continue;
    }
    if (word.substr(0, 5) == "unix:" || word == "off") continue;
    // A word that starts with '/' can be a logger path with a colon in it, so it gets no transport
    // hint.
    if (word.find(':') != std::string_view::npos && word.front() != '/') {
      notes.push_back("a network target names its transport: " + inQuotes("tcp://" + std::string(word)) + " or " +
                      inQuotes("udp://" + std::string(word)));
      continue;
    }
    if (syslogFacilityFromName(word)) continue;
    if (const auto nearest = nearestName(word, facilities))
      notes.push_back("did you mean facility " + inQuotes(*nearest) + "?");
  }
}

// The text after the first lines of text.
std::string afterLines(std::string_view text, std::size_t lines) {
  // Drops one line with its newline per round: two lines off 'a\nb\nc' leave 'c'. When the text
  // has fewer line ends than asked for, nothing is left and the result is empty.
  for (; lines > 0; --lines) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return std::string(text);
}

}  // namespace

// The frame keeps the whole text, because takeInterruptedText cuts the unread rest out of it after
// an error.
void Linter::textStarted(std::string place, std::string text) {
  frames_.push_back({std::move(place), 0, 0, std::move(text), {}, {}});
}
void Linter::textEnded() { frames_.pop_back(); }

// The frame stores the path in place of the text; after an error the file is read again from
// there.
void Linter::fileStarted(std::string_view name, const std::filesystem::path& path) {
  // A name with the prefix shows where it led; others as written, relative
  // to the working directory like the library reads them.
  frames_.push_back({afterExecutableDirectoryPrefix(name) ? shownPath(path) : std::string(name), 0, 0, {}, path, {}});
}

void Linter::fileEnded() { textEnded(); }

void Linter::add(Severity severity, std::string text, int code) {
  // Every parse of the checker runs inside a text or a file.
  const Frame at = frames_.empty() ? Frame{"quorvixlog-check", 0, 0, {}, {}, {}} : frames_.back();
  // The sequence number fixes the position in the output. findings() sorts by it, so it has to be
  // taken when the finding arises.
  entries_.push_back({sequence_++, {at.place, at.line, severity, std::move(text), code}});
}

// Has to run before the other calls for a line. It clears what the line before left behind;
// otherwise an old level hint or '#' warning would show up as a note on this line's error.
void Linter::lineStarted(std::size_t number, std::string_view line) {
  Frame& frame = frames_.back();
  frame.line = frame.lineOffset + number;
  // Kept as a copy so that lineNotes can split the line again when the library refuses it.
  frame.lineText = std::string(line);
  lineExplained_ = false;
  fileLoggerOmitted_ = false;
  hashWarning_.reset();
  levelNote_.clear();
  // Tests the number with the offset added, so the first line of a resumed text is not mistaken
  // for the start of the file.
  if (frame.line == 1 && line.substr(0, byteOrderMark.size()) == byteOrderMark) {
    add(Severity::Warning,
        "byte-order mark before the first option: it becomes part of the option name and the line is ignored; "
        "save the file without it");
    // Tells unknownOption to keep quiet: the mark makes the name unknown, and a second warning
    // would blame the spelling.
    lineExplained_ = true;
    line.remove_prefix(byteOrderMark.size());
  }
  if (looksLikeComment(line)) {
    add(Severity::Warning,
        "this looks like a comment, but the option language has none: the line is ignored only "
        "because " +
            inQuotes(line.substr(0, line.find(' '))) + " is no option name");
    lineExplained_ = true;
  }
  if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
    // Without a space find gives npos, which is larger than any position, so a tab alone in the
    // line also counts as standing right after the name.
    add(Severity::Warning, tab < line.find(' ')
                               ? "a tab where a space must be: only spaces separate an option name and its "
                                 "arguments, so the line is ignored"
                               : "a tab where a space must be: only spaces separate arguments, so the tab is part "
                                 "of one");
    lineExplained_ = true;
  }
  const OptionLine option = optionLine(line);
  // The argument checks below need to know the option; an unknown name is left to unknownOption.
  if (!isOptionName(option.name)) return;
  const auto hash = std::find_if(option.arguments.begin(), option.arguments.end(),
                                 [](std::string_view word) { return word.front() == '#'; });
  if (hash != option.arguments.end()) {
    // The words view into line, so the pointer difference is the offset of the '#'. In 'log-level
    // debug # x' it is 16, and hashText_ becomes '# x'. Words copied into strings of their own
    // would break this.
    hashText_ = std::string(line.substr(static_cast<std::size_t>(hash->data() - line.data())));
    // Has to be read before add: the size at this moment is the index the warning is about to get,
    // and libraryError erases the entry at that index.
    hashWarning_ = entries_.size();
    add(Severity::Warning, "'#' starts no comment in the option language: " + inQuotes(hashText_) +
                               " is part of the arguments of " + std::string(option.name));
  }
  // Kept for logFileNamed, which records it with the file name.
  if (isFileOption(option.name)) fileLoggerOmitted_ = fileLoggerOmitted(option.arguments);
  if (option.name == Option::Console) {
    if (const auto value = valueWord(option.arguments); value && isBooleanOn(*value))
      add(Severity::Note, "'" + std::string(*value) +
                              "' writes warnings and worse to standard output and again to standard error, so a "
                              "terminal shows them twice; 'split' writes each record once (below warning to "
                              "standard output, the others to standard error)");
  }
}

void Linter::unknownOption(std::string_view name) {
  if (!lineExplained_) add(Severity::Warning, unknownOptionText(name));
}

void Linter::loggerNamed(std::string_view path) {
  // The limits initialisation applies, before anything of the path is made.
  try {
    checkNameLimits(path);
  } catch (const InvalidNameException& e) {
    // Code 3 is the one the help text gives for a logger path. The path is not added to
    // loggerPaths_, so file names are not compared with it.
    add(Severity::Error, std::string(e.what()) + ": applying it fails (code 3)", 3);
    return;
  }
  // Added before the test for '//', so a path with that error still takes part in the comparison
  // with file names.
  loggerPaths_.insert(std::string(path));
  if (path.find("//") != std::string_view::npos)
    add(Severity::Error,
        "logger path " + inQuotes(path) +
            " contains consecutive hierarchy separators: applying it fails (code 3) once the loggers before them "
            "exist",
        3);
}

// The hint is just stored here. lineNotes shows it if the library refuses the line, and the next
// lineStarted drops it.
void Linter::unknownLevelWord(std::string_view word) { levelNote_ = levelSuggestion(word); }

void Linter::unknownFormatWord(std::string_view word) {
  const std::vector<std::string_view> names(std::begin(recordFormatNames), std::end(recordFormatNames));
  const auto nearest = nearestName(word, names);
  // Shares levelNote_ with the level words, so the later of the two calls for a line decides the
  // hint.
  levelNote_ = nearest ? "did you mean " + inQuotes(*nearest) + "?" : std::string();
}

void Linter::logFileNamed(std::string_view option, std::string_view, std::string_view filename) {
  const Frame& at = frames_.back();
  // The name cannot be judged yet, since the logger it resembles may be named further on. Place,
  // line and sequence number are taken now and the text stays empty until findings() fills it in.
  fileNames_.push_back({sequence_++,
                        {at.place, at.line, Severity::Warning, {}, 0},
                        std::string(option),
                        std::string(filename),
                        fileLoggerOmitted_});
}

void Linter::rotationWritten(std::string_view option, std::string_view path, std::string_view size,
                             std::string_view count) {
  if (size.empty()) return;  // the defaults
  const auto sizeParts = numberParts(size, option);
  const auto countParts = numberParts(count, option);
  if (!sizeParts || !countParts) return;
  const auto factor = sizeUnitFactor(sizeParts->rest);
  // An unknown unit counts as factor 1, so '10M' gives 10485760 bytes but '10x' gives 10. The
  // messages below show this result, and the refusal test uses it.
  const std::uint64_t bytes = sizeParts->value * factor.value_or(1);
  if (sizeParts->negative)
    add(Severity::Warning,
        "size " + inQuotes(size) + " is negative: it wraps around to " + std::to_string(bytes) + " bytes");
  if (!sizeParts->rest.empty() && !factor)
    add(Severity::Warning, "size " + inQuotes(size) + ": " + inQuotes(sizeParts->rest) +
                               " is no unit and is ignored, the size is " + std::to_string(bytes) +
                               " bytes (units: k, M, G, each 1024 times the one before)");
  if (countParts->negative)
    add(Severity::Warning,
        "count " + inQuotes(count) + " is negative: it wraps around to " + std::to_string(countParts->value));
  if (!countParts->rest.empty())
    add(Severity::Warning, "count " + inQuotes(count) + ": counts take no unit, " + inQuotes(countParts->rest) +
                               " is ignored and the count is " + std::to_string(countParts->value));
  // A null pointer means the values are accepted. A refusal is an error, and the warning about
  // small files is then left out because the run would not get that far.
  if (const char* refusal = Rotation{bytes, countParts->value}.refusal()) {
    add(Severity::Error, std::string(refusal) + " (applying fails, code 1)", 1);
  } else if (bytes < emptyLineLength(loggerName(path))) {
    // A size below even an empty line cannot hold one record. The current file adds one to the
    // count, so a count of 5 keeps 6 records.
    add(Severity::Warning, "size " + std::to_string(bytes) + " bytes is smaller than one line of " + std::string(path) +
                               ": every record starts a new file, and only the last " +
                               std::to_string(countParts->value + 1) + " records are kept");
  }
}

void Linter::lineNotes(std::vector<std::string>& notes) const {
  if (!levelNote_.empty()) notes.push_back(levelNote_);
  if (hashWarning_)
    notes.push_back("'#' starts no comment in the option language: " + inQuotes(hashText_) +
                    " is part of the arguments");
  // Needs an open frame; libraryError makes sure of that before it calls this method.
  const OptionLine option = optionLine(frames_.back().lineText);
  if (isFileOption(option.name)) fileOptionNotes(option.arguments, notes);
  if (option.name == Option::Console || option.name == Option::ConsoleColor) {
    if (const auto value = valueWord(option.arguments)) notes.push_back(consoleValueSuggestion(option.name, *value));
  }
  if (option.name == Option::Syslog) syslogOptionNotes(option.arguments, notes);
  if (option.name == Option::ConfigFile && !option.arguments.empty()) {
    if (auto note = missingFileNote(option.arguments[0], true)) notes.push_back(std::move(*note));
  }
}

void Linter::libraryError(int code, const std::string& message, const std::string& place,
                          std::optional<std::string_view> fileName) {
  if (frames_.empty()) {
    entries_.push_back({sequence_++, {place, 0, Severity::Error, message, code}});
    if (fileName) {
      if (auto note = missingFileNote(*fileName, false))
        entries_.push_back({sequence_++, {place, 0, Severity::Note, std::move(*note)}});
    }
    return;
  }
  // The line's '#' warning becomes a note of its error.
  if (hashWarning_) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*hashWarning_));
  add(Severity::Error, message, code);
  std::vector<std::string> notes;
  // Has to run before the resets at the end, because it reads levelNote_ and hashWarning_.
  lineNotes(notes);
  for (std::string& note : notes) add(Severity::Note, std::move(note));
  // Starts one below the top of the stack, as the top is the failing input itself, and goes
  // outwards. If a.cfg includes b.cfg and b.cfg fails, the note names the line of a.cfg.
  for (auto frame = frames_.rbegin() + 1; frame != frames_.rend(); ++frame)
    entries_.push_back({sequence_++, {frame->place, frame->line, Severity::Note, "included from here"}});
  // The entry behind this index is gone, so keeping it would make a second error in the line erase
  // another finding.
  hashWarning_.reset();
  levelNote_.clear();
}

// Takes the innermost input off the stack, so repeated calls work outwards through the including
// files until nothing is returned. The frame is gone afterwards, and textEnded must not be called
// for it as well.
std::optional<Linter::Rest> Linter::takeInterruptedText() {
  if (frames_.empty()) return std::nullopt;
  Frame frame = std::move(frames_.back());
  frames_.pop_back();
  std::string text = std::move(frame.text);
  if (!frame.file.empty() && Platform::readWholeFile(frame.file, text, maxConfigFileSize) != Platform::ReadResult::Read)
    text.clear();  // it was read a moment ago; nothing to go on with
  // Cuts the text at its first NUL. Without one find gives npos, and the minimum keeps the full
  // size.
  text.resize(std::min(text.size(), text.find('\0')));
  return Rest{frame.place, frame.line, afterLines(text, frame.line - frame.lineOffset)};
}

// Stores the text even when it came from a file, so a second failure continues from this text and
// does not read the file again.
void Linter::resumeStarted(const Rest& rest) { frames_.push_back({rest.place, 0, rest.failedLine, rest.text, {}, {}}); }

// Returns the first finding that applies, or an empty string for none. The file name must not be
// empty, because its first character is read straight away.
std::string Linter::fileNameFinding(const FileName& file, const std::set<std::string>& loggers) {
  // Logger paths start with '/', so 'net' is looked up as '/net'.
  const std::string asLogger = file.filename.front() == '/' ? file.filename : "/" + file.filename;
  const std::string usage = "(" + file.option + " [logger] filename ...)";
  if (loggers.count(asLogger) != 0)
    return "file name " + inQuotes(file.filename) + " is also the logger path " + inQuotes(asLogger) +
           ": is the logger argument missing or in the wrong place? " + usage;
  // Without a '/' rfind gives npos, and adding 1 wraps to 0, so the whole name is the last part.
  // '/net/http' gives 'http', which has no dot and reads like a logger path.
  const std::string_view last = std::string_view(file.filename).substr(file.filename.rfind('/') + 1);
  if (file.loggerOmitted && file.filename.front() == '/' && !last.empty() && last.find('.') == std::string::npos)
    return "file name " + inQuotes(file.filename) +
           " looks like a logger path (no extension), and the line names no logger: is the file name missing? " + usage;
  // The prefix ties the name to a fixed folder, so the working directory does not matter.
  if (afterExecutableDirectoryPrefix(file.filename)) return {};
  try {
    const std::filesystem::path path = Platform::pathFromNarrow(file.filename);
    if (!path.is_relative()) return {};
    return "log file " + inQuotes(file.filename) +
           " is relative to the working directory, which whoever starts the program chooses: started here it is " +
           shownPath(Platform::absolutePath(path)) + "; '{EXE_DIR}/" + file.filename +
           "' would put it beside the executable";
  } catch (const std::exception& e) {
    return "log file " + inQuotes(file.filename) + " names no file here: " + e.what();
  }
}

std::vector<Finding> Linter::findings() const {
  // Works on a copy, so the method can be called again and the collected entries stay as they are.
  std::vector<Entry> all = entries_;
  for (const FileName& file : fileNames_) {
    std::string text = fileNameFinding(file, loggerPaths_);
    if (text.empty()) continue;
    Finding finding = file.at;
    finding.text = std::move(text);
    all.push_back({file.sequence, std::move(finding)});
  }
  // The file name findings were appended at the end; sorting by sequence number moves them to the
  // lines that named the files.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.sequence < b.sequence; });
  std::vector<Finding> out;
  for (Entry& entry : all) out.push_back(std::move(entry.finding));
  return out;
}

}  // namespace QuorvixLog::Check
