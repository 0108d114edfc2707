// A strict reader of one JSON text, for tests that read the json format back:
// anything that is not well-formed JSON (RFC 8259) fails the parse.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qxtest {

// Declared ahead because the two containers below name it before it is complete.
struct JsonValue;
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;  // members in their order
using JsonArray = std::vector<JsonValue>;

struct JsonValue {
  // Arrays and objects sit behind shared_ptr because JsonValue is still incomplete here; copies of
  // a value therefore share their children. A fresh JsonValue holds nullptr, the same as a parsed
  // null.
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
      value;

  bool isString() const { return std::holds_alternative<std::string>(value); }
  bool isNumber() const { return std::holds_alternative<double>(value); }
  // std::get throws std::bad_variant_access when the value holds another type, so ask isString()
  // first where the type is in doubt. number() and object() behave alike.
  const std::string& string() const { return std::get<std::string>(value); }
  double number() const { return std::get<double>(value); }
  const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(value); }
  bool isObject() const { return std::holds_alternative<std::shared_ptr<JsonObject>>(value); }
  // The first member named key, or null.
  const JsonValue* member(std::string_view key) const {
    // Throws through object() when this value is not an object. The pointer leads into the shared
    // members and lasts as long as they do.
    for (const auto& [name, member] : object())
      if (name == key) return &member;
    return nullptr;
  }
};

// A recursive descent parser over one cursor, at_. Each parsing step moves the cursor past what it
// accepts and returns false on a mismatch, which may leave the cursor midway; parse() then drops
// the whole reader, so nothing needs to be rewound.
class JsonReader {
 public:
  // The value of text, which must hold exactly one value (whitespace around).
  static std::optional<JsonValue> parse(std::string_view text) {
    JsonReader reader(text);
    JsonValue value;
    if (!reader.value(value, 0)) return std::nullopt;
    reader.space();
    // Refuses text left after the value, such as the second 1 in "1 1".
    if (reader.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  // Skips whitespace first, and that stays skipped even when c is not found.
  bool take(char c) {
    space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // Near the end substr gives a shorter piece, which compares unequal, so no separate length
    // check is needed.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool value(JsonValue& out, int depth) {
    // The outermost value has depth 0, so 65 nested values pass and the next one fails. This
    // bounds the recursion.
    if (depth > 64) return false;
    space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    // object() and array() expect the cursor on the opening bracket and step over it themselves.
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      std::string s;
      if (!string(s)) return false;
      out.value = std::move(s);
      return true;
    }
    // The comma operator stores the value and then returns true. Only the word's own letters are
    // matched: "truex" leaves the x, which the caller refuses.
    if (word("true")) return out.value = true, true;
    if (word("false")) return out.value = false, true;
    if (word("null")) return out.value = nullptr, true;
    return number(out);
  }

  bool object(JsonValue& out, int depth) {
    ++at_;
    auto members = std::make_shared<JsonObject>();
    // The empty object is handled apart, so that a comma must be followed by another member:
    // {"a":1,} fails when string() meets the closing brace.
    if (!take('}')) {
      do {
        space();
        std::string key;
        if (!string(key) || !take(':')) return false;
        JsonValue member;
        if (!value(member, depth + 1)) return false;
        members->emplace_back(std::move(key), std::move(member));
      } while (take(','));
      if (!take('}')) return false;
    }
    out.value = std::move(members);
    return true;
  }

  bool array(JsonValue& out, int depth) {
    ++at_;
    auto items = std::make_shared<JsonArray>();
    if (!take(']')) {
      do {
        JsonValue item;
        // In [1,] this call meets the closing bracket, which starts no value, so the parse fails.
        if (!value(item, depth + 1)) return false;
        items->push_back(std::move(item));
      } while (take(','));
      if (!take(']')) return false;
    }
    out.value = std::move(items);
    return true;
  }

  bool number(JsonValue& out) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return false;
    // A leading zero stands alone: "01" is read as 0, and the 1 left over makes the caller fail.
    if (text_[at_] == '0') {
      ++at_;
    } else {
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return false;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    }
    out.value = std::stod(std::string(text_.substr(start, at_ - start)));
    return true;
  }

  // Reads four hex digits, the highest first, in either case: 00e9 gives 0xE9.
  bool hex4(std::uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // The lead byte carries the length mark and the top bits, each following byte six more bits. For
  // 0xE9 the second branch gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A string; raw bytes below 0x20 are refused, as the grammar says.
  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    while (at_ < text_.size()) {
      // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fail the test for
      // control characters.
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          // A high surrogate must be followed at once by an escaped low one. D83D DE00 gives
          // 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate with no high one before it is no character.
            return false;
          }
          appendUtf8(out, code);
          break;
        }
        default:
          return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view text_;
  // The next unread byte; it never passes text_.size(), which the substr calls rely on.
  std::size_t at_ = 0;
};

}  // namespace qxtest
