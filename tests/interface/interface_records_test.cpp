// Records with a source and fields through the log formats, read back: the
// json lines with a JSON parser, the text lines with their grammar.
#include <QuorvixLog.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ClientSupport.h"
#include "support/FileLines.h"
#include "support/Json.h"
#include "support/TempDir.h"

namespace {

using qxtest::JsonReader;
using qxtest::JsonValue;
using qxtest::lastError;

using Fields = std::vector<std::pair<std::string, std::string>>;

// Logs a shared set of awkward records in the JSON and text formats, reads the files back and
// compares what was parsed with what was given. recordCases() supplies the records, logCase()
// sends one through QX_LOG_Logger_LogRecord, and a JSON reader or the small text parser undoes the
// escaping. The Records fixture initialises the library, keeps the handles and frees them before
// Deinit. The other tests cover format inheritance, files shared between formats, metadata,
// callbacks and refused arguments. Where a whole file is parsed, the logger's output is first set
// to an empty name, which closes the file.
struct RecordCase {
  const char* name;
  std::string message;
  Fields fields;
  const char* file = nullptr;  // with line 42 and function "run"
  // The message and field values as the json format must give them back.
  std::string jsonMessage;
  // Left empty, these two are filled from message and fields by recordCases(); the invalid UTF-8
  // case is the one that sets them itself.
  Fields jsonFields;
};

// The bad parts are a lead byte without its continuation (C3), an encoded surrogate (ED A0 80), a
// four-byte sequence cut short (F0 9F 98) and FF, which UTF-8 never uses. The literal is split
// before c because c is a hex digit and would be read as part of the escape \x80.
const std::string invalidUtf8 = std::string("a\xC3(b\xED\xA0\x80") + "c\xF0\x9F\x98" + "\xFF";
// Each byte outside a well-formed sequence is one U+FFFD.
const std::string replacement = "\xEF\xBF\xBD";
// The count of U+FFFD per group is 1 for C3, 3 for ED A0 80 and 4 for F0 9F 98 FF, so 8 in all.
const std::string replaced = "a" + replacement + "(b" + replacement + replacement + replacement + "c" + replacement +
                             replacement + replacement + replacement;

std::vector<RecordCase> recordCases() {
  using namespace std::string_literals;
  // Cases with \0 need the s suffix: a plain literal turned into a string would end at the first
  // zero byte. The line-break case carries a whole fake log line, to see whether a message can
  // pass for a record of its own.
  std::vector<RecordCase> cases{
      {"plain", "job done", {}, nullptr, {}, {}},
      {"source", "with source", {}, "src/job.cpp", {}, {}},
      {"fields", "with fields", {{"job", "7"}, {"ms", "12.5"}}, nullptr, {}, {}},
      {"source and fields", "both", {{"user", "ann"}}, "a/b.c", {}, {}},
      {"quotes and backslashes", R"(say "hi" \ C:\tmp)", {{R"(k"\)", R"(v"\)"}}, nullptr, {}, {}},
      {"field punctuation", "punct", {{"a,b=c", "{x}, y=z"}}, nullptr, {}, {}},
      {"control characters", "tab\there\x01\x1f\x7f", {{"c", "\b\f\x02"}}, nullptr, {}, {}},
      {"line breaks",
       "first\n[Critical] [2024-01-01T00:00:00.000000000] [1:1] [/admin] forged\r\nend",
       {{"multi\nline", "a\r\nb"}},
       nullptr,
       {},
       {}},
      {"NUL", "nul\0inside"s, {{"n\0k"s, "v\0"s}}, nullptr, {}, {}},
      {"invalid UTF-8", invalidUtf8, {{"u", invalidUtf8}}, nullptr, replaced, {{"u", replaced}}},
      {"valid UTF-8",
       "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80",
       {{"\xC3\xA4", "\xE2\x82\xAC"}},
       nullptr,
       {},
       {}},
      {"empty", "", {{"", ""}}, nullptr, {}, {}},
  };
  for (RecordCase& c : cases) {
    if (c.jsonMessage.empty()) c.jsonMessage = c.message;
    if (c.jsonFields.empty()) c.jsonFields = c.fields;
  }
  return cases;
}

int logCase(QX_LOG_Logger* logger, const RecordCase& c) {
  // The field entries point into c's strings and details points to this vector, so both have to
  // live until LogRecord returns.
  std::vector<QX_LOG_Field> fields;
  for (const auto& [key, value] : c.fields) fields.push_back({key.data(), key.size(), value.data(), value.size()});
  QX_LOG_RecordDetails details{};
  details.size = sizeof details;
  details.file = c.file;
  details.line = c.file != nullptr ? 42 : 0;
  details.function = c.file != nullptr ? "run" : nullptr;
  details.fields = fields.data();
  details.fieldCount = fields.size();
  return QX_LOG_Logger_LogRecord(logger, QX_LOG_LEVEL_WARNING, c.message.data(), c.message.size(), &details);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the sequence length: C3 >> 5 is 6 for two bytes, E2 >> 4 is 14
    // for three, F0 >> 3 is 30 for four. A stray continuation byte such as 80, or FF, fits none of
    // them and gives 0, which is refused.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The text formats' fields part: " {key=value, ...}" with the documented escapes.
std::string unescapeFieldText(std::string_view text, std::size_t& at, std::string_view stops) {
  std::string out;
  // Stops at an unescaped stop character and leaves at on it, so the caller decides how far to
  // skip.
  while (at < text.size() && stops.find(text[at]) == std::string_view::npos) {
    if (text[at] != '\\') {
      out += text[at++];
      continue;
    }
    ++at;
    if (text[at] == 'x') {
      // With at on the x, the two hex digits after it give the byte: \x0a yields 10, a line feed,
      // and adding 3 passes x and both digits.
      out += static_cast<char>(std::stoi(std::string(text.substr(at + 1, 2)), nullptr, 16));
      at += 3;
    } else {
      // Any other escaped character stands for itself, which is how a comma, equals sign or brace
      // gets past the stop check.
      out += text[at++];
    }
  }
  return out;
}

Fields parseTextFields(std::string_view text) {
  Fields fields;
  std::size_t at = 2;  // after " {"
  // Take {job=7, ms=12.5} with its leading space: at goes from 2 to the equals sign at 5, then
  // from 6 to the comma at 7, and adding 2 skips comma and space to reach ms at 9. The closing
  // brace is at 16, the last of 17 characters.
  while (at < text.size() && text[at] != '}') {
    std::string key = unescapeFieldText(text, at, "=");
    ++at;
    std::string value = unescapeFieldText(text, at, ",}");
    fields.emplace_back(std::move(key), std::move(value));
    if (text[at] == ',') at += 2;
  }
  EXPECT_EQ(at + 1, text.size()) << "the fields part ends the line";
  return fields;
}

class Records : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qxtest::init(), QX_LOG_RESULT_OK); }
  void TearDown() override {
    // Deinit refuses while handles are held, so they go first. Every logger() call has added one
    // entry and one reference, so one Free per entry balances them.
    for (QX_LOG_Logger* logger : loggers_) QX_LOG_Logger_Free(logger);
    QX_LOG_Deinit();
  }
  QX_LOG_Logger* logger(std::string_view name) {
    loggers_.push_back(qxtest::getOrCreate(name));
    return loggers_.back();
  }
  QX_LOG_Format formatOf(QX_LOG_Logger* logger) {
    // Starts from a value that SetFormat refuses, so a failed read cannot pass for a real format.
    QX_LOG_Format format = -1;
    EXPECT_EQ(QX_LOG_Logger_GetFormat(logger, &format), QX_LOG_RESULT_OK);
    return format;
  }
  qxtest::TempDir dir_;
  std::vector<QX_LOG_Logger*> loggers_;
};

TEST_F(Records, JsonLinesGiveEveryRecordBackWhole) {
  QX_LOG_Logger* json = logger("/svc/json");
  // Set before the file, so that the file is opened for JSON from its first line.
  ASSERT_EQ(QX_LOG_Logger_SetFormat(json, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  const std::string file = dir_.file("svc.jsonl");
  ASSERT_EQ(qxtest::setOutputFile(json, file), QX_LOG_RESULT_OK) << lastError();
  const auto cases = recordCases();
  for (const RecordCase& c : cases) ASSERT_EQ(logCase(json, c), QX_LOG_RESULT_OK) << c.name;
  QX_LOG_Logger_SetOutputFilename(json, "", 0, false);

  const std::string content = qxtest::readFile(file);
  ASSERT_TRUE(isValidUtf8(content));
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(content.substr(start, end - start));
  // One line a record: no message forges a record of its own.
  ASSERT_EQ(lines.size(), cases.size());
  // The loop above counts just lines that end in a line feed, so this check rules out an
  // unfinished rest after the last one.
  ASSERT_EQ(content.back(), '\n');
  const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}Z)");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RecordCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto parsed = JsonReader::parse(lines[i]);
    ASSERT_TRUE(parsed && parsed->isObject()) << lines[i];
    EXPECT_TRUE(std::regex_match(parsed->member("time")->string(), time));
    EXPECT_EQ(parsed->member("level")->string(), "warning");
    EXPECT_EQ(parsed->member("logger")->string(), "/svc/json");
    EXPECT_TRUE(parsed->member("pid")->isNumber());
    EXPECT_TRUE(parsed->member("tid")->isNumber());
    EXPECT_EQ(parsed->member("message")->string(), c.jsonMessage);
    if (c.file != nullptr) {
      EXPECT_EQ(parsed->member("file")->string(), c.file);
      EXPECT_EQ(parsed->member("line")->number(), 42);
      EXPECT_EQ(parsed->member("function")->string(), "run");
    } else {
      // Without a source the keys are absent altogether, not present with a null or empty value.
      EXPECT_EQ(parsed->member("file"), nullptr);
      EXPECT_EQ(parsed->member("line"), nullptr);
    }
    const JsonValue* fields = parsed->member("fields");
    if (c.fields.empty()) {
      EXPECT_EQ(fields, nullptr);
      continue;
    }
    ASSERT_NE(fields, nullptr);
    Fields read;
    for (const auto& [key, value] : fields->object()) read.emplace_back(key, value.string());
    // Vectors compare in order, so the fields must also come back in the sequence they were given.
    EXPECT_EQ(read, c.jsonFields);
  }
}

TEST_F(Records, TextFormatsKeepTheLineAndAppendFieldsInTheirEscapedForm) {
  struct Form {
    QX_LOG_Format format;
    const char* ending;
  };
  for (const Form form : {Form{QX_LOG_FORMAT_TEXT, "\r\n"}, Form{QX_LOG_FORMAT_TEXT_LF, "\n"}}) {
    SCOPED_TRACE(form.format);
    const std::string name = "/text" + std::to_string(form.format);
    QX_LOG_Logger* text = logger(name);
    ASSERT_EQ(QX_LOG_Logger_SetFormat(text, form.format, false), QX_LOG_RESULT_OK);
    const std::string file = dir_.file(name.substr(1) + ".log");
    ASSERT_EQ(qxtest::setOutputFile(text, file), QX_LOG_RESULT_OK) << lastError();
    const auto cases = recordCases();
    for (const RecordCase& c : cases) ASSERT_EQ(logCase(text, c), QX_LOG_RESULT_OK) << c.name;
    QX_LOG_Logger_SetOutputFilename(text, "", 0, false);

    // Read in order: the message is taken as it was given (it may hold a
    // line break), the fields part must parse to the fields exactly.
    const std::string content = qxtest::readFile(file);
    const std::regex head(R"(\[Warning \] \[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}\] \[\d+:\d+\] \[)" + name + R"(\] )");
    std::size_t at = 0;
    for (const RecordCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::smatch match;
      const std::string rest = content.substr(at);
      // match_continuous ties the match to the start of rest; a plain search would skip over
      // unexpected text to a later header.
      ASSERT_TRUE(std::regex_search(rest, match, head, std::regex_constants::match_continuous)) << rest;
      at += static_cast<std::size_t>(match.length(0));
      ASSERT_EQ(content.compare(at, c.message.size(), c.message), 0);
      at += c.message.size();
      // The search starts after the message, whose own line breaks would otherwise be taken for
      // the end of the record.
      const std::size_t end = content.find(form.ending, at);
      ASSERT_NE(end, std::string::npos);
      const std::string fieldsPart = content.substr(at, end - at);
      if (c.fields.empty()) {
        EXPECT_EQ(fieldsPart, "") << "a record without fields is the plain line";
      } else {
        EXPECT_EQ(fieldsPart.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(parseTextFields(fieldsPart), c.fields);
      }
      at = end + std::strlen(form.ending);
    }
    EXPECT_EQ(at, content.size());
  }
}

TEST_F(Records, APlainRecordIsTheSameLineThroughEitherExport) {
  QX_LOG_Logger* text = logger("/same");
  const std::string file = dir_.file("same.log");
  ASSERT_EQ(qxtest::setOutputFile(text, file), QX_LOG_RESULT_OK);
  ASSERT_EQ(qxtest::logText(text, QX_LOG_LEVEL_INFO, "x"), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_LogRecord(text, QX_LOG_LEVEL_INFO, "x", 1, nullptr), QX_LOG_RESULT_OK);
  QX_LOG_RecordDetails empty{};
  empty.size = sizeof empty;
  ASSERT_EQ(QX_LOG_Logger_LogRecord(text, QX_LOG_LEVEL_INFO, "x", 1, &empty), QX_LOG_RESULT_OK);
  QX_LOG_Logger_SetOutputFilename(text, "", 0, false);
  const auto lines = qxtest::readLines(file);
  ASSERT_EQ(lines.size(), 3u);
  // Cuts away everything before the logger name, as the times can differ from line to line.
  const auto tail = [](const std::string& line) { return line.substr(line.find("] [/same]")); };
  EXPECT_EQ(tail(lines[1]), tail(lines[0]));
  EXPECT_EQ(tail(lines[2]), tail(lines[0]));
  EXPECT_EQ(tail(lines[0]), "] [/same] x");
}

TEST_F(Records, FormatIsInheritedOverriddenClearedAndSetRecursively) {
  QX_LOG_Logger* a = logger("/a");
  QX_LOG_Logger* b = logger("/a/b");
  QX_LOG_Logger* c = logger("/a/b/c");
  EXPECT_EQ(formatOf(c), QX_LOG_FORMAT_TEXT);
  ASSERT_EQ(QX_LOG_Logger_SetFormat(a, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(formatOf(c), QX_LOG_FORMAT_JSON);
  // The nearest format set on the way up wins: c now follows b, while a keeps its own.
  ASSERT_EQ(QX_LOG_Logger_SetFormat(b, QX_LOG_FORMAT_TEXT_LF, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(formatOf(a), QX_LOG_FORMAT_JSON);
  EXPECT_EQ(formatOf(c), QX_LOG_FORMAT_TEXT_LF);
  // A logger made later below takes the effective format.
  QX_LOG_Logger* d = logger("/a/b/c/d");
  EXPECT_EQ(formatOf(d), QX_LOG_FORMAT_TEXT_LF);
  // With the recursive flag the setting of a also replaces the one made on b, so d, far below,
  // changes to text.
  ASSERT_EQ(QX_LOG_Logger_SetFormat(a, QX_LOG_FORMAT_TEXT, true), QX_LOG_RESULT_OK);
  EXPECT_EQ(formatOf(d), QX_LOG_FORMAT_TEXT);
  ASSERT_EQ(QX_LOG_Logger_SetFormat(b, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_ClearFormat(b, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(formatOf(c), QX_LOG_FORMAT_TEXT);
  ASSERT_EQ(QX_LOG_Logger_ClearFormat(a, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(formatOf(d), QX_LOG_FORMAT_TEXT);

  // A file set on a logger that inherits json is a json file.
  ASSERT_EQ(QX_LOG_Logger_SetFormat(a, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  const std::string file = dir_.file("c.jsonl");
  ASSERT_EQ(qxtest::setOutputFile(c, file), QX_LOG_RESULT_OK) << lastError();
  // Logged on d but written to the file of c above it; the record still carries d's name.
  ASSERT_EQ(qxtest::logText(d, QX_LOG_LEVEL_INFO, "from d"), QX_LOG_RESULT_OK);
  QX_LOG_Logger_SetOutputFilename(c, "", 0, false);
  const auto parsed = JsonReader::parse(qxtest::readFile(file));
  ASSERT_TRUE(parsed) << qxtest::readFile(file);
  EXPECT_EQ(parsed->member("logger")->string(), "/a/b/c/d");
  EXPECT_EQ(parsed->member("level")->string(), "info");

  EXPECT_EQ(QX_LOG_Logger_SetFormat(a, 3, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_Logger_SetFormat(a, -1, false), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(formatOf(a), QX_LOG_FORMAT_JSON);
}

TEST_F(Records, AFileOpenInOneFormatRefusesAnother) {
  QX_LOG_Logger* text = logger("/plain");
  QX_LOG_Logger* json = logger("/structured");
  ASSERT_EQ(QX_LOG_Logger_SetFormat(json, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  const std::string shared = dir_.file("shared.log");
  ASSERT_EQ(qxtest::setOutputFile(text, shared), QX_LOG_RESULT_OK);
  // The file was opened as text by the first logger, and one file cannot hold both formats.
  EXPECT_EQ(qxtest::setOutputFile(json, shared), QX_LOG_RESULT_ERROR);
  EXPECT_NE(lastError().find("is open in the text format and cannot be written in the json format"), std::string::npos)
      << lastError();
  // Another spelling of the same file, and the important file, are the same file.
  const std::string other = dir_.path().string() + "/./shared.log";
  EXPECT_EQ(QX_LOG_Logger_SetImportantOutputFilename(json, other.data(), other.size(), false), QX_LOG_RESULT_ERROR);
  // The refused logger writes nowhere new; the text file stays text.
  ASSERT_EQ(qxtest::logText(json, QX_LOG_LEVEL_ERROR, "not here"), QX_LOG_RESULT_OK);
  ASSERT_EQ(qxtest::logText(text, QX_LOG_LEVEL_ERROR, "here"), QX_LOG_RESULT_OK);
  const std::string content = qxtest::readFile(shared);
  EXPECT_EQ(content.find("not here"), std::string::npos);
  EXPECT_EQ(content.find('{'), std::string::npos);
  // Once the file is closed it may open in the other format.
  ASSERT_EQ(QX_LOG_Logger_SetOutputFilename(text, "", 0, false), QX_LOG_RESULT_OK);
  EXPECT_EQ(qxtest::setOutputFile(json, shared), QX_LOG_RESULT_OK) << lastError();

  // The option language refuses the same way.
  logger("/plain2");
  logger("/json2");
  // The order of the lines makes /plain2 open two.log as text before /json2 asks for it. The
  // result is ERROR, as with the direct call, not the code for an invalid configuration.
  const std::string options =
      "log-file /plain2 " + dir_.file("two.log") + "\nlog-format /json2 json\nlog-file /json2 " + dir_.file("two.log");
  EXPECT_EQ(qxtest::configure(options), QX_LOG_RESULT_ERROR);
}

TEST_F(Records, AJsonFileStartsWithTheMetadataAsMetaRecords) {
  QX_LOG_Logger* svc = logger("/svc");
  // The quote in the value checks that metadata is escaped like a message: it must read back as
  // build:a"b.
  const std::string key = "build", value = "a\"b";
  ASSERT_EQ(QX_LOG_Logger_SetUserMetadata(svc, key.data(), key.size(), value.data(), value.size()), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_SetCurrentThreadName("main", 4), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetFormat(svc, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  const std::string file = dir_.file("meta.jsonl");
  ASSERT_EQ(qxtest::setOutputFile(svc, file), QX_LOG_RESULT_OK);
  ASSERT_EQ(qxtest::logText(svc, QX_LOG_LEVEL_INFO, "after"), QX_LOG_RESULT_OK);
  QX_LOG_Logger_SetOutputFilename(svc, "", 0, false);

  std::vector<JsonValue> records;
  const std::string content = qxtest::readFile(file);
  for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    const auto parsed = JsonReader::parse(content.substr(start, end - start));
    ASSERT_TRUE(parsed) << content;
    records.push_back(*parsed);
  }
  // Metadata and thread name were set before the file was, so the file opens with them as two
  // records ahead of the logged line: three in all.
  ASSERT_EQ(records.size(), 3u) << content;
  EXPECT_EQ(records[0].member("level")->string(), "meta");
  EXPECT_EQ(records[0].member("message")->string(), "build:a\"b");
  EXPECT_EQ(records[1].member("level")->string(), "meta");
  EXPECT_EQ(records[1].member("message")->string().rfind("QuorvixLog.ThreadName:", 0), 0u);
  EXPECT_EQ(records[2].member("message")->string(), "after");
  // The named thread's records carry its name.
  ASSERT_NE(records[2].member("thread"), nullptr);
  EXPECT_EQ(records[2].member("thread")->string(), "main");
}

// Holds copies of the last message and line a callback received; a later call overwrites them.
struct CallbackSeen {
  std::string message;
  std::string formatted;
};

TEST_F(Records, MessageCallbacksGetTheLineInTheLoggersFormat) {
  QX_LOG_Logger* root = logger("/cb");
  QX_LOG_Logger* child = logger("/cb/json");
  CallbackSeen seen;
  // A lambda without captures converts to the plain function pointer the C interface takes, so the
  // result travels through userData.
  const auto callback = [](void* userData, const char*, int, long long, unsigned long long, const char* message,
                           const char* formatted) {
    auto* s = static_cast<CallbackSeen*>(userData);
    s->message = message;
    s->formatted = formatted;
  };
  ASSERT_EQ(QX_LOG_Logger_SetMessageCallback(root, callback, &seen, nullptr, false), QX_LOG_RESULT_OK);
  ASSERT_EQ(QX_LOG_Logger_SetFormat(child, QX_LOG_FORMAT_JSON, false), QX_LOG_RESULT_OK);
  const std::string key = "k", value = "v";
  const QX_LOG_Field field{key.data(), key.size(), value.data(), value.size()};
  QX_LOG_RecordDetails details{};
  details.size = sizeof details;
  details.fields = &field;
  details.fieldCount = 1;
  ASSERT_EQ(QX_LOG_Logger_LogRecord(child, QX_LOG_LEVEL_INFO, "m", 1, &details), QX_LOG_RESULT_OK);
  EXPECT_EQ(seen.message, "m");
  const auto parsed = JsonReader::parse(seen.formatted);
  ASSERT_TRUE(parsed) << seen.formatted;
  EXPECT_EQ(parsed->member("fields")->member("k")->string(), "v");
  // The parent shares the callback and keeps its text line.
  ASSERT_EQ(QX_LOG_Logger_LogRecord(root, QX_LOG_LEVEL_INFO, "m", 1, &details), QX_LOG_RESULT_OK);
  // Both ends are 11 characters long: the level is padded to eight places inside its brackets, and
  // \r\n counts as two at the end.
  EXPECT_EQ(seen.formatted.substr(0, 11), "[Info    ] ");
  EXPECT_EQ(seen.formatted.substr(seen.formatted.size() - 11), "] m {k=v}\r\n");
}

TEST_F(Records, BadDetailsAreRefused) {
  QX_LOG_Logger* svc = logger("/bad");
  QX_LOG_RecordDetails details{};
  // A size that stops short of fields describes a structure without the field members.
  details.size = offsetof(QX_LOG_RecordDetails, fields);
  EXPECT_EQ(QX_LOG_Logger_LogRecord(svc, QX_LOG_LEVEL_INFO, "m", 1, &details), QX_LOG_RESULT_INVALID_ARGUMENT);
  // Restored so that the next refusals come from the fields alone: first a count of 1 with no
  // array, then a null value with length 3.
  details.size = sizeof details;
  details.fieldCount = 1;
  EXPECT_EQ(QX_LOG_Logger_LogRecord(svc, QX_LOG_LEVEL_INFO, "m", 1, &details), QX_LOG_RESULT_INVALID_ARGUMENT);
  const QX_LOG_Field nullValue{"k", 1, nullptr, 3};
  details.fields = &nullValue;
  EXPECT_EQ(QX_LOG_Logger_LogRecord(svc, QX_LOG_LEVEL_INFO, "m", 1, &details), QX_LOG_RESULT_INVALID_ARGUMENT);
  EXPECT_EQ(QX_LOG_Logger_LogRecord(svc, 8, "m", 1, nullptr), QX_LOG_RESULT_UNKNOWN_LOG_LEVEL);
  EXPECT_EQ(QX_LOG_Logger_LogRecord(nullptr, QX_LOG_LEVEL_INFO, "m", 1, nullptr), QX_LOG_RESULT_INVALID_ARGUMENT);
}

}  // namespace
