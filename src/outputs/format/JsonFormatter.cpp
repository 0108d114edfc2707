/*
 * Renders a record as one JSON object on a single line, appended to the caller's buffer.
 * formatObject refreshes the time and process texts, then writes the members in order through a
 * JsonOut, which grows the buffer as needed and cuts it to length at the end. Names, messages and
 * fields go through a string writer with two stages: a fast copy up to the first byte that needs
 * work, then a slower escaping pass over the rest.
 */
#include "outputs/format/JsonFormatter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/LogLevels.h"
#include "common/Utf8.h"

namespace QuorvixLog {
namespace {

// Appends through an offset, growing dest when a piece would not fit: an
// escaped text may take six times its size, which is too much to reserve for
// every record.
class JsonOut {
 public:
  // Bytes already in dest are kept, as at_ starts behind them. expected is only a first guess:
  // room grows the buffer further.
  explicit JsonOut(spdlog::memory_buf_t& dest, std::size_t expected) : dest_(dest), at_(dest.size()) {
    dest_.resize(at_ + expected);
  }
  ~JsonOut() = default;
  JsonOut(const JsonOut&) = delete;
  JsonOut& operator=(const JsonOut&) = delete;

  // Returns where the next size bytes go. A resize may move the buffer, so pointers from earlier
  // calls are dead afterwards, and advance must be called first or the bytes written so far are
  // overwritten. Doubling keeps regrowth rare: with 200 bytes and at_ at 190, asking for 20 gives
  // 400, not 210.
  char* room(std::size_t size) {
    if (at_ + size > dest_.size()) dest_.resize(std::max(at_ + size, 2 * dest_.size()));
    return dest_.data() + at_;
  }
  void advance(char* end) { at_ = static_cast<std::size_t>(end - dest_.data()); }
  void raw(std::string_view text) { advance(TextWriting::put(room(text.size()), text)); }
  template <std::size_t N>
  void literal(const char (&text)[N]) {
    advance(TextWriting::putLiteral(room(N - 1), text));
  }
  template <typename Number>
  void decimal(Number value) {
    advance(TextWriting::putDecimal(room(TextWriting::decimalRoom), value));
  }
  void string(std::string_view text);
  // Cuts off reserved room that was not used; without this call dest would end in unwritten bytes.
  void finish() { dest_.resize(at_); }

 private:
  void escapedTail(std::string_view text);

  spdlog::memory_buf_t& dest_;
  std::size_t at_;
};

// The bytes a JSON string takes as they are, as a table: the scan over a
// message is the json format's main cost.
struct PlainJsonBytes {
  bool plain[256] = {};
  constexpr PlainJsonBytes() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr PlainJsonBytes plainJsonBytes;

bool isPlainJsonByte(unsigned char c) { return plainJsonBytes.plain[c]; }

// Whether any of eight bytes needs more than a copy: below 0x20, from 0x80,
// '"' or '\\' (the usual tests for a zero byte in a word).
bool wordNeedsWork(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  // Sets the top bit of a zero byte. A borrow may also mark a byte above it, but only when a lower
  // one is truly zero, so the yes or no answer is exact.
  const auto zeroIn = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  return ((word & highs) | ((word - 0x20 * ones) & ~word & highs) | zeroIn(word ^ ('"' * ones)) |
          zeroIn(word ^ ('\\' * ones))) != 0;
}

void JsonOut::string(std::string_view text) {
  // Most texts need no escape: one scan, one copy.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  char* out = room(text.size() + 2);
  *out++ = '"';
  // Copies while it scans, a word at a time while no byte needs work.
  std::size_t plain = 0;
  while (plain + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, bytes + plain, 8);
    // Leaves the word to the byte loop, which copies up to the byte in question: in say "hi" now
    // the first word holds a quote, so four bytes are copied singly and escapedTail starts at the
    // quote.
    if (wordNeedsWork(word)) break;
    std::memcpy(out + plain, &word, 8);
    plain += 8;
  }
  while (plain < text.size() && isPlainJsonByte(bytes[plain])) {
    out[plain] = static_cast<char>(bytes[plain]);
    ++plain;
  }
  out += plain;
  advance(out);
  if (plain != text.size()) escapedTail(text.substr(plain));
  // Asked for again because escapedTail may have used up the room reserved above and moved the
  // buffer.
  out = room(1);
  *out++ = '"';
  advance(out);
}

void JsonOut::escapedTail(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    // The worst a byte becomes: \u00XX, or U+FFFD's three bytes.
    char* out = room(6 * (text.size() - i));
    const char* const end = out + 6 * (text.size() - i);
    // No input byte puts out more than six, so the room lasts until the text ends: three bytes
    // left mean 18 bytes of room.
    while (i < text.size() && out + 6 <= end) {
      const unsigned char c = bytes[i];
      if (isPlainJsonByte(c)) {
        *out++ = static_cast<char>(c);
        ++i;
      } else if (c >= 0x80) {
        const std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
          out = TextWriting::putLiteral(out, "\xEF\xBF\xBD");
          // Steps over one byte only, so a valid sequence right behind a bad byte is still found.
          ++i;
        } else {
          out = TextWriting::put(out, text.data() + i, length);
          i += length;
        }
      } else {
        *out++ = '\\';
        switch (c) {
          case '"':
            *out++ = '"';
            break;
          case '\\':
            *out++ = '\\';
            break;
          case '\n':
            *out++ = 'n';
            break;
          case '\r':
            *out++ = 'r';
            break;
          case '\t':
            *out++ = 't';
            break;
          case '\b':
            *out++ = 'b';
            break;
          case '\f':
            *out++ = 'f';
            break;
          default:
            out = TextWriting::putLiteral(out, "u00");
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
        }
        ++i;
      }
    }
    advance(out);
  }
}

}  // namespace

void JsonFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  formatObject(msg, nullptr, 0, dest);
}

void JsonFormatter::formatRecord(const Record& record, spdlog::memory_buf_t& dest) {
  formatObject(record, record.fields, record.fieldCount, dest);
}

void JsonFormatter::formatObject(const spdlog::details::log_msg& msg, const RecordField* fields, std::size_t fieldCount,
                                 spdlog::memory_buf_t& dest) {
  // Must come before dateTime and processId are read, which give the texts for the record last
  // passed to update.
  const std::int64_t nanoseconds = stamps_.update(msg);
  JsonOut out(dest, 96 + msg.logger_name.size() + msg.payload.size());
  out.literal("{\"time\":\"");
  out.raw(stamps_.dateTime());
  out.literal(".");
  out.advance(TextWriting::putNanoseconds(out.room(TextWriting::decimalRoom), nanoseconds));
  out.literal("Z\",\"level\":\"");
  out.raw(levelTable[static_cast<std::size_t>(msg.level)].name);
  out.literal("\",\"logger\":");
  out.string(std::string_view(msg.logger_name.data(), msg.logger_name.size()));
  out.literal(",\"pid\":");
  out.raw(stamps_.processId());
  out.literal(",\"tid\":");
  out.decimal(msg.thread_id);
  if (const std::string* name = threadNames_.nameOf(msg.thread_id)) {
    out.literal(",\"thread\":");
    out.string(*name);
  }
  out.literal(",\"message\":");
  out.string(std::string_view(msg.payload.data(), msg.payload.size()));
  if (!msg.source.empty()) {
    out.literal(",\"file\":");
    out.string(msg.source.filename);
    out.literal(",\"line\":");
    out.decimal(msg.source.line);
    if (msg.source.funcname != nullptr && *msg.source.funcname != '\0') {
      out.literal(",\"function\":");
      out.string(msg.source.funcname);
    }
  }
  if (fieldCount != 0) {
    out.literal(",\"fields\":{");
    for (std::size_t i = 0; i < fieldCount; ++i) {
      if (i != 0) out.literal(",");
      out.string(fields[i].key);
      out.literal(":");
      out.string(fields[i].value);
    }
    out.literal("}");
  }
  out.literal("}\n");
  out.finish();
}

// The copy shares no stamps or thread names with this one, so the two can serve different threads.
std::unique_ptr<spdlog::formatter> JsonFormatter::clone() const { return std::make_unique<JsonFormatter>(); }

}  // namespace QuorvixLog
