/*
 * Builds one syslog message as a string: header, structured data, then the text. format and notice
 * both go through formatWith and differ in the cached second they hand it: format passes the
 * member, which ties it to one thread, while notice passes a local one. The host and application
 * names are cleaned once, at construction; parameter values and the message text are checked for
 * UTF-8 as they are appended. The size limit is applied last and shortens only the text, so the
 * structured data is never cut open.
 */
#include "outputs/syslog/SyslogMessage.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/CivilDate.h"
#include "common/LogLevels.h"
#include "common/Utf8.h"
#include "outputs/remote/RecordContext.h"
#include "platform/Ids.h"

namespace QuorvixLog {
namespace {

constexpr std::size_t hostNameMax = 255;
constexpr std::size_t appNameMax = 48;
constexpr std::size_t paramNameMax = 32;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// PRINTUSASCII, at most size characters, "-" for nothing.
std::string headerField(std::string_view text, std::size_t size) {
  std::string field;
  // A byte of 0x80 or more fails this test whether char is signed (it is negative) or unsigned (it
  // is above 127), so a two-byte UTF-8 letter becomes "__".
  for (const char c : text.substr(0, size)) field.push_back(c > 32 && c < 127 ? c : '_');
  return field.empty() ? std::string("-") : field;
}

template <typename Number>
void appendNumber(std::string& out, Number number) {
  const fmt::format_int text(number);
  out.append(text.data(), text.size());
}

}  // namespace

SyslogFormatter::SyslogFormatter(int facility, std::string_view appName, std::size_t maxSize)
    : facility_(facility),
      hostName_(headerField(Remote::hostNameOnce(), hostNameMax)),
      appName_(headerField(appName, appNameMax)),
      maxSize_(maxSize) {}

std::string SyslogFormatter::format(const Record& record) { return formatWith(record, second_); }

std::string SyslogFormatter::notice(std::string_view text) const {
  const Record record(spdlog::string_view_t(), static_cast<spdlog::level::level_enum>(Level::Warning),
                      spdlog::string_view_t(text.data(), text.size()));
  SecondText second;
  return formatWith(record, second);
}

std::string SyslogFormatter::formatWith(const Record& record, SecondText& second) const {
  const std::string_view message(record.payload.data(), record.payload.size());
  std::string out;
  out.reserve(message.size() + record.logger_name.size() + hostName_.size() + appName_.size() + 112);
  // The severity takes the lowest three bits: facility 16 with severity 4 gives 16 * 8 + 4 = 132.
  const int priority = facility_ * 8 + Remote::syslogSeverity(static_cast<LogLevel>(record.level));
  out.push_back('<');
  appendNumber(out, priority);
  out.append(">1 ");

  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(record.time.time_since_epoch()).count();
  // The digit loop below needs a fraction from 0 to 999999, also for times before 1970: a negative
  // remainder would give characters below '0'.
  auto [seconds, fraction] = floorDivide(micros, 1000000);
  // Records of the same second reuse the text. The initial INT64_MIN is out of reach for
  // microseconds divided by a million, so the first record always fills it. An inDay of 45296 is
  // written as 12:34:56.
  if (seconds != second.second) {
    const auto [days, inDay] = floorDivide(seconds, 86400);
    const CivilDate date = civilDateOfDay(days);
    const auto end = fmt::format_to_n(second.text, sizeof second.text - 1, "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.",
                                      date.year, date.month, date.day, inDay / 3600, inDay / 60 % 60, inDay % 60);
    // format_to_n returns the length the whole text would have had, which can exceed what it
    // wrote, so the size is held to the buffer.
    second.size = std::min(end.size, sizeof second.text - 1);
    second.second = seconds;
  }
  out.append(second.text, second.size);
  char digits[7];
  // Filled from the right, which keeps the leading zeros: a fraction of 1234 becomes "001234".
  for (int i = 5; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(digits, 6);
  out.append("Z ");
  out.append(hostName_).push_back(' ');
  out.append(appName_).push_back(' ');
  // Asked for with each message instead of being stored like the names, since a forked child goes
  // on with the same formatter under another process id.
  appendNumber(out, Platform::currentProcessId());
  out.append(" - ");
  appendSyslogStructuredData(record, out);
  if (!message.empty()) {
    out.push_back(' ');
    out.append(byteOrderMark);
    const std::size_t start = out.size();
    appendValidUtf8(out, message);
    if (maxSize_ != 0 && out.size() > maxSize_) {
      const std::string_view written(out.data() + start, out.size() - start);
      // The limit counts the whole message: with maxSize_ 1000 and the text starting at 180, 820
      // bytes are left for it. When the part before the text already reaches the limit, room is 0
      // instead of wrapping round, and only the text goes.
      const std::size_t room = maxSize_ > start ? maxSize_ - start : 0;
      out.resize(start + utf8CutPoint(written, room));
    }
  }
  return out;
}

void appendSyslogStructuredData(const Record& record, std::string& out) {
  out.push_back('[');
  out.append(syslogSdId);
  out.append(" logger=\"");
  appendSyslogParamValue(out, std::string_view(record.logger_name.data(), record.logger_name.size()));
  out.append("\" tid=\"");
  appendNumber(out, record.thread_id);
  out.push_back('"');
  std::string threadName;
  if (Remote::threadNameOf(record.thread_id, threadName)) {
    out.append(" thread=\"");
    appendSyslogParamValue(out, threadName);
    out.push_back('"');
  }
  if (!record.source.empty()) {
    out.append(" file=\"");
    appendSyslogParamValue(out, record.source.filename);
    out.append("\" line=\"");
    appendNumber(out, record.source.line);
    out.push_back('"');
    // Making a string_view from a null pointer is undefined, so the parameter is left out.
    if (record.source.funcname != nullptr) {
      out.append(" func=\"");
      appendSyslogParamValue(out, record.source.funcname);
      out.push_back('"');
    }
  }
  for (std::size_t i = 0; i < record.fieldCount; ++i) {
    out.push_back(' ');
    out.append(syslogParamName(record.fields[i].key));
    out.append("=\"");
    appendSyslogParamValue(out, record.fields[i].value);
    out.push_back('"');
  }
  out.push_back(']');
}

std::string syslogParamName(std::string_view key) {
  std::string name;
  // Different keys can end up with one name: "a b" and "a=b" both give "a_b". Nothing merges them,
  // so both parameters are written.
  for (const char c : key.substr(0, paramNameMax)) {
    const bool allowed = c > 32 && c < 127 && c != '=' && c != ']' && c != '"';
    name.push_back(allowed ? c : '_');
  }
  return name.empty() ? std::string("_") : name;
}

void appendSyslogParamValue(std::string& out, std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    // Runs of plain ASCII in one piece.
    std::size_t run = i;
    while (run < value.size()) {
      const auto byte = static_cast<unsigned char>(value[run]);
      if (byte >= 0x80 || byte == '"' || byte == '\\' || byte == ']') break;
      ++run;
    }
    out.append(value.data() + i, run - i);
    i = run;
    // The run reached the end of the value, and value[i] would read past it.
    if (i == value.size()) break;
    const char c = value[i];
    if (c == '"' || c == '\\' || c == ']') {
      out.push_back('\\');
      out.push_back(c);
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceAt(value, i);
    // Only one byte is skipped, so the scan resumes at the very next one: the byte 0xFF followed
    // by "a" gives U+FFFD and "a".
    if (length == 0) {
      out.append(replacementCharacter);
      ++i;
    } else {
      out.append(value.substr(i, length));
      i += length;
    }
  }
}

// Works like appendSyslogParamValue but escapes nothing, as the message text comes last and has no
// closing quote to protect.
void appendValidUtf8(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of ASCII in one piece.
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    out.append(text.substr(i, run - i));
    i = run;
    if (i == text.size()) break;
    const std::size_t length = utf8SequenceAt(text, i);
    if (length == 0) {
      out.append(replacementCharacter);
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

// Expects valid UTF-8, as appendValidUtf8 leaves it. For "a" followed by a two-byte letter and
// size 2, text[2] is a continuation byte, so the cut moves back to 1 and only "a" stays. The first
// return also keeps text[cut] within the text.
std::size_t utf8CutPoint(std::string_view text, std::size_t size) {
  if (size >= text.size()) return text.size();
  std::size_t cut = size;
  // Back over continuation bytes to the start of the character that does not fit.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace QuorvixLog
