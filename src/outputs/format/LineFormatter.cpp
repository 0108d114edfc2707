/*
 * Writes a record as one bracketed text line, with its fields behind the message. formatLine first
 * adds up an upper bound for the whole line and grows the buffer once; from there the pieces are
 * copied through a bare pointer that knows no end, and the buffer is then cut to the bytes
 * written. Anything added to the line must therefore be added to the bound as well.
 */
#include "outputs/format/LineFormatter.h"

#include <chrono>

#include "common/LogLevels.h"
#include "common/SpdlogLevel.h"

namespace QuorvixLog {
namespace {

bool isFieldSpecial(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == ',' || c == '=' || c == '{' || c == '}';
}

// Room for text with every byte escaped (\xHH).
constexpr std::size_t fieldEscapeRoom = 4;

// A key a=b becomes a\=b and a line feed becomes \x0A, so the = that putFields writes between key
// and value is the only one without a backslash. Bytes from 0x80 are copied unchecked.
char* putFieldText(char* out, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!isFieldSpecial(c)) {
      *out++ = ch;
    } else if (c < 0x20 || c == 0x7F) {
      *out++ = '\\';
      *out++ = 'x';
      *out++ = hex[c >> 4];
      *out++ = hex[c & 0xF];
    } else {
      *out++ = '\\';
      *out++ = ch;
    }
  }
  return out;
}

// An upper bound, not the length: one field with a key of 2 and a value of 3 bytes gives 4 + 4 + 4
// * 5 = 28, while putFields writes at most 24.
std::size_t fieldsRoom(const RecordField* fields, std::size_t count) {
  std::size_t room = sizeof " {}";
  for (std::size_t i = 0; i < count; ++i) {
    room += sizeof ", =" + fieldEscapeRoom * (fields[i].key.size() + fields[i].value.size());
  }
  return room;
}

char* putFields(char* out, const RecordField* fields, std::size_t count) {
  out = TextWriting::putLiteral(out, " {");
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) out = TextWriting::putLiteral(out, ", ");
    out = putFieldText(out, fields[i].key);
    *out++ = '=';
    out = putFieldText(out, fields[i].value);
  }
  return TextWriting::putLiteral(out, "}");
}

}  // namespace

void LineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  formatLine(msg, nullptr, 0, dest);
}

void LineFormatter::formatRecord(const Record& record, spdlog::memory_buf_t& dest) {
  formatLine(record, record.fields, record.fieldCount, dest);
}

void LineFormatter::formatLine(const spdlog::details::log_msg& msg, const RecordField* fields, std::size_t fieldCount,
                               spdlog::memory_buf_t& dest) {
  const std::int64_t nanoseconds = stamps_.update(msg);
  const std::string_view dateTime = stamps_.dateTime();
  const std::string_view processId = stamps_.processId();
  const std::string_view level = printedLevelName(static_cast<LogLevel>(msg.level));
  const std::size_t start = dest.size();
  // The literal stands for the line's fixed characters, and the two decimalRoom are for the
  // nanoseconds and the thread id.
  std::size_t room = sizeof "[] [.] [:] [] \r\n" + level.size() + dateTime.size() + TextWriting::decimalRoom +
                     processId.size() + TextWriting::decimalRoom + msg.logger_name.size() + msg.payload.size();
  if (fieldCount != 0) room += fieldsRoom(fields, fieldCount);
  dest.resize(start + room);
  char* out = dest.data() + start;
  out = TextWriting::putLiteral(out, "[");
  // The level word, without its padding, is the part a console colours.
  msg.color_range_start = static_cast<std::size_t>(out - dest.data());
  // Offsets count from the start of dest, not of the line: with 10 bytes already there and a
  // four-letter level, the range is 11 to 15. Without padding, find returns npos and substr takes
  // the whole word.
  msg.color_range_end = msg.color_range_start + level.substr(0, level.find(' ')).size();
  out = TextWriting::put(out, level);
  out = TextWriting::putLiteral(out, "] [");
  out = TextWriting::put(out, dateTime);
  out = TextWriting::putLiteral(out, ".");
  out = TextWriting::putNanoseconds(out, nanoseconds);
  out = TextWriting::putLiteral(out, "] [");
  out = TextWriting::put(out, processId);
  out = TextWriting::putLiteral(out, ":");
  out = TextWriting::putDecimal(out, msg.thread_id);
  out = TextWriting::putLiteral(out, "] [");
  out = TextWriting::put(out, msg.logger_name.data(), msg.logger_name.size());
  out = TextWriting::putLiteral(out, "] ");
  out = TextWriting::put(out, msg.payload.data(), msg.payload.size());
  if (fieldCount != 0) out = putFields(out, fields, fieldCount);
  out = end_ == LineEnd::CrLf ? TextWriting::putLiteral(out, "\r\n") : TextWriting::putLiteral(out, "\n");
  dest.resize(static_cast<std::size_t>(out - dest.data()));
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const { return std::make_unique<LineFormatter>(end_); }

std::unique_ptr<spdlog::formatter> makeLineFormatter() { return std::make_unique<LineFormatter>(); }

// Measured by formatting a record, since process and thread ids vary in length; the log_msg made
// here takes the calling thread's id.
std::size_t emptyLineLength(std::string_view loggerName) {
  const spdlog::details::log_msg record(spdlog::string_view_t(loggerName.data(), loggerName.size()),
                                        spdlogLevel(Level::Info), spdlog::string_view_t());
  spdlog::memory_buf_t line;
  LineFormatter().format(record, line);
  return line.size();
}

}  // namespace QuorvixLog
