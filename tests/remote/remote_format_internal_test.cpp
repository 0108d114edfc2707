// The bytes the remote outputs put on the wire: RFC 5424 messages, the
// journal's native fields, and the targets and names they accept.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <spdlog/details/log_msg.h>

#include "common/LogLevels.h"
#include "outputs/Record.h"
#include "outputs/journal/JournalFields.h"
#include "outputs/journal/JournalOutput.h"
#include "outputs/remote/RecordContext.h"
#include "outputs/syslog/SyslogMessage.h"
#include "outputs/syslog/SyslogTarget.h"
#include "platform/Ids.h"

namespace {

using namespace QuorvixLog;

// Builds a record with fixed time and thread id, so that whole messages can be compared. The name
// and text go in as views, so the strings behind them must outlive the use of the record; the
// tests pass literals or strings that stay in scope.
Record record(std::string_view logger, LogLevel level, std::string_view text, std::int64_t microsSinceEpoch,
              std::uint64_t threadId, spdlog::source_loc source = {}) {
  Record msg(source, spdlog::string_view_t(logger.data(), logger.size()), static_cast<spdlog::level::level_enum>(level),
             spdlog::string_view_t(text.data(), text.size()));
  // Replaces whatever time the constructor set. The count is in microseconds, so 951782400999999
  // is second 951782400 plus 999999 microseconds.
  msg.time = spdlog::log_clock::time_point(std::chrono::microseconds(microsSinceEpoch));
  msg.thread_id = threadId;
  return msg;
}

// Gives the header between the timestamp and the structured data: host, app name, process id and
// "-" for no message id. Host and process id differ per run, so they are worked out here instead
// of being written into the expectations.
std::string headerTail() {
  std::string host = Remote::hostNameOnce();
  // A header field may hold only printable ASCII without spaces. Where char is signed, bytes from
  // 0x80 up are negative and meet the first test; where it is unsigned they meet the second. A
  // two-byte UTF-8 letter thus becomes "__".
  for (char& c : host)
    if (c <= 32 || c >= 127) c = '_';
  return (host.empty() ? std::string("-") : host) + " app " + std::to_string(Platform::currentProcessId()) + " - ";
}

TEST(SyslogMessage, IsRfc5424WithPriTimeHeaderStructuredDataAndBom) {
  SyslogFormatter formatter(16, "app", 0);  // local0
  // 2024-02-29T23:59:59.000123Z: a leap day, micro digits with zeros.
  const auto msg = record("/a/b", Level::Error, "hi there", 1709251199000123, 42);
  // The priority is 16 * 8 + 3 = 131, for local0 and an error. The last six digits of the time,
  // 000123, must keep their leading zeros. The three bytes before the text are the UTF-8 byte
  // order mark.
  EXPECT_EQ(formatter.format(msg), "<131>1 2024-02-29T23:59:59.000123Z " + headerTail() +
                                       "[qxlog@32473 logger=\"/a/b\" tid=\"42\"] \xEF\xBB\xBFhi there");
}

// The third and fourth cases lie half a second and one microsecond apart but fall in different
// years, so a date part kept from the call before would show.
TEST(SyslogMessage, TimestampsInUtcAcrossDayAndYearBoundaries) {
  SyslogFormatter formatter(1, "app", 0);
  const struct {
    std::int64_t micros;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000000Z"},
      {951782400999999, "2000-02-29T00:00:00.999999Z"},
      {1735689599500000, "2024-12-31T23:59:59.500000Z"},
      {1735689600000001, "2025-01-01T00:00:00.000001Z"},
      {4102444800000000, "2100-01-01T00:00:00.000000Z"},
  };
  for (const auto& c : cases) {
    // The same formatter in sequence: the kept second must follow the time.
    const std::string message = formatter.format(record("", Level::Info, "x", c.micros, 1));
    // The timestamp starts after the first space and is 27 characters long: 10 for the date, 'T',
    // 8 for the time, '.', 6 digits and 'Z'.
    EXPECT_EQ(message.substr(message.find(" ") + 1, 27), c.text) << message;
  }
}

TEST(SyslogMessage, PriCombinesFacilityAndTheDocumentedLevelMap) {
  const struct {
    LogLevel level;
    int severity;
  } map[] = {{Level::Verbose, 7}, {Level::Trace, 7}, {Level::Debug, 7},    {Level::Info, 6},
             {Level::Warning, 4}, {Level::Error, 3}, {Level::Critical, 2}, {Level::Meta, 5}};
  // 0 and 23 are the ends of the facility range. With 23 and severity 7 the priority reaches 23 *
  // 8 + 7 = 191.
  for (const int facility : {0, 1, 3, 23}) {
    SyslogFormatter formatter(facility, "app", 0);
    for (const auto& entry : map) {
      const std::string message = formatter.format(record("", entry.level, "x", 0, 1));
      // Compares everything up to and including '>', so a priority with extra digits fails too.
      // Facility 1 with Info gives 1 * 8 + 6, "<14>".
      EXPECT_EQ(message.substr(0, message.find('>') + 1), "<" + std::to_string(facility * 8 + entry.severity) + ">")
          << "level " << entry.level << " facility " << facility;
      // Asks the level map directly as well, so a failure tells a wrong severity from a wrong
      // combination.
      EXPECT_EQ(Remote::syslogSeverity(entry.level), entry.severity);
    }
  }
}

TEST(SyslogMessage, StructuredDataEscapesAndCarriesTheSource) {
  std::string out;
  // In a value a quote, a backslash and a closing bracket each get a backslash before them. The
  // file, line and func parameters appear because this record has a source location; the records
  // without one end after tid.
  appendSyslogStructuredData(record("/q\"u]o\\te", Level::Info, "x", 0, 7, {"src/a.cpp", 12, "run"}), out);
  EXPECT_EQ(out, "[qxlog@32473 logger=\"/q\\\"u\\]o\\\\te\" tid=\"7\" file=\"src/a.cpp\" line=\"12\" func=\"run\"]");
  const struct {
    const char* key;
    const char* name;
  } names[] = {{"user", "user"},
               {"a b=c]d\"e", "a_b_c_d_e"},
               {"", "_"},
               {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
               {"gr\xC3\xBC\xC3\x9F", "gr____"}};
  // Names cannot be escaped, so each unfit byte becomes '_': two letters of two bytes each give
  // four. An empty key becomes "_", and a long one is cut to 32 characters, here 26 letters and
  // six digits.
  for (const auto& entry : names) EXPECT_EQ(syslogParamName(entry.key), entry.name) << entry.key;
}

TEST(SyslogMessage, StructuredDataCarriesTheRecordsFieldsAfterItsOwnParams) {
  const RecordField plain[] = {{"user", "ann"}, {"n", ""}};
  const RecordField repaired[] = {{"a b=c", "v"}, {"", "empty key"}};
  const RecordField escaped[] = {{"q", "say \"hi\" \\ [x]"}};
  // The explicit length takes in the 0xFF byte. In the output the line break stays as it is, while
  // 0xFF, which is not valid UTF-8, turns into the replacement character.
  const RecordField binary[] = {{"b", std::string_view("a\nb\xFF", 4)}};
  const struct {
    const RecordField* fields;
    std::size_t count;
    const char* params;
  } cases[] = {
      {plain, 2, " user=\"ann\" n=\"\""},
      {repaired, 2, " a_b_c=\"v\" _=\"empty key\""},
      {escaped, 1, " q=\"say \\\"hi\\\" \\\\ [x\\]\""},
      {binary, 1, " b=\"a\nb\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    auto msg = record("/l", Level::Info, "x", 0, 7, {"a.cpp", 3, "f"});
    // The record only points at the caller's array, and the count travels separately: the two must
    // be set together and the array must outlive the formatting.
    msg.fields = c.fields;
    msg.fieldCount = c.count;
    std::string out;
    appendSyslogStructuredData(msg, out);
    // The fields must stand inside the same bracketed element, after func and before the closing
    // bracket.
    EXPECT_EQ(
        out, std::string("[qxlog@32473 logger=\"/l\" tid=\"7\" file=\"a.cpp\" line=\"3\" func=\"f\"") + c.params + "]");
  }
  // The same fields through the whole formatter, with no source location: they then follow tid
  // directly.
  SyslogFormatter formatter(1, "app", 0);
  auto msg = record("", Level::Info, "m", 0, 1);
  msg.fields = plain;
  msg.fieldCount = 2;
  EXPECT_EQ(formatter.format(msg), "<14>1 1970-01-01T00:00:00.000000Z " + headerTail() +
                                       "[qxlog@32473 logger=\"\" tid=\"1\" user=\"ann\" n=\"\"] \xEF\xBB\xBFm");
}

TEST(SyslogMessage, MessageIsValidUtf8AndDatagramsAreCutAtCharacterBoundaries) {
  // Each byte of a bad sequence gets a replacement character of its own: two for the overlong
  // form, three for the surrogate, two for the cut sequence. The literals are split before "e"
  // because a hex escape would otherwise take that letter as another digit.
  const struct {
    std::string in;
    std::string out;
  } utf8[] = {
      {"plain", "plain"},
      {"gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80",
       "gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& entry : utf8) {
    std::string out;
    appendValidUtf8(out, entry.in);
    EXPECT_EQ(out, entry.out) << entry.in;
  }
  std::string umlauts;
  // 5000 characters of two bytes make 10000 bytes, well over the limit of 8000 given to the
  // formatter below.
  for (int i = 0; i < 5000; ++i) umlauts += "\xC3\xA4";
  SyslogFormatter formatter(1, "app", 8000);
  const std::string message = formatter.format(record("/cut", Level::Info, umlauts, 0, 1));
  ASSERT_LE(message.size(), 8000u);
  // The lower bound keeps the cut from taking more than needed: backing up to a character boundary
  // costs only a few bytes.
  EXPECT_GT(message.size(), 7990u);
  std::string rewritten;
  // Valid UTF-8 passes through unchanged, whereas half a character at the end would be replaced
  // and make the two strings differ.
  appendValidUtf8(rewritten, message);
  EXPECT_EQ(rewritten, message) << "a character was cut in two";
}

TEST(JournalFields, TextAndBinaryFieldFormsAndTheRecordsFields) {
  std::string payload;
  appendJournalField(payload, "A", "one line");
  appendJournalField(payload, "B", "two\nlines");
  // A value with a line break takes the binary form: name, line break, length as eight
  // little-endian bytes, value, line break. "two\nlines" has 9 bytes. The total of 31 is 11 + 2 +
  // 8 + 9 + 1, and must be given because the literal contains zero bytes.
  EXPECT_EQ(payload, std::string("A=one line\nB\n\x09\0\0\0\0\0\0\0two\nlines\n", 31));

  const std::string fields = journalFields(record("/x/y", Level::Warning, "careful", 0, 99, {"f.cpp", 7, "go"}), "id");
  EXPECT_EQ(fields,
            "MESSAGE=careful\nPRIORITY=4\nSYSLOG_IDENTIFIER=id\nQX_LOGGER=/x/y\nTID=99\n"
            "CODE_FILE=f.cpp\nCODE_LINE=7\nCODE_FUNC=go\n");
  // Without a source location the CODE_ fields are left out altogether, while an empty logger name
  // still gives a QX_LOGGER field.
  const std::string withoutSource = journalFields(record("", Level::Meta, "m", 0, 1), "id");
  EXPECT_EQ(withoutSource, "MESSAGE=m\nPRIORITY=5\nSYSLOG_IDENTIFIER=id\nQX_LOGGER=\nTID=1\n");
}

TEST(JournalFields, TheRecordsFieldsFollowTheLibrarysOwn) {
  const RecordField plain[] = {{"user", "ann"}, {"n", ""}};
  // The journal reserves names with a leading underscore for fields it sets itself, so a caller's
  // "_PID" must not arrive under that name.
  const RecordField repaired[] = {{"request-id", "7"}, {"_PID", "1"}, {"2fa", "on"}};
  const RecordField quoted[] = {{"q", "say \"hi\" \\ [x]"}};
  // Only the line break forces the binary form; a zero byte stays in the text form.
  const RecordField lines[] = {{"trace", "one\ntwo"}, {"nul", std::string_view("a\0b", 3)}};
  const struct {
    const RecordField* fields;
    std::size_t count;
    // A std::string and not a pointer, since the last case contains zero bytes: 22 bytes for TRACE
    // and 8 for NUL make its 30.
    std::string after;
  } cases[] = {
      {plain, 2, "USER=ann\nN=\n"},
      {repaired, 3, "REQUEST_ID=7\nF_PID=1\nF2FA=on\n"},
      {quoted, 1, "Q=say \"hi\" \\ [x]\n"},
      {lines, 2, std::string("TRACE\n\x07\0\0\0\0\0\0\0one\ntwo\nNUL=a\0b\n", 30)},
  };
  for (const auto& c : cases) {
    auto msg = record("/x", Level::Info, "m", 0, 3);
    msg.fields = c.fields;
    msg.fieldCount = c.count;
    EXPECT_EQ(journalFields(msg, "id"), "MESSAGE=m\nPRIORITY=6\nSYSLOG_IDENTIFIER=id\nQX_LOGGER=/x\nTID=3\n" + c.after);
  }
}

TEST(JournalFields, KeysBecomeValidFieldNames) {
  const struct {
    const char* key;
    const char* name;
  } names[] = {{"request_id", "REQUEST_ID"},
               {"Mixed-Case.key", "MIXED_CASE_KEY"},
               {"_trusted", "F_TRUSTED"},
               {"9lives", "F9LIVES"},
               {"", "F"},
               {"a234567890123456789012345678901234567890123456789012345678901234567890",
                "A234567890123456789012345678901234567890123456789012345678901234"}};
  // Letters go to upper case and other unfit characters to '_'. An 'F' goes in front of a leading
  // digit or underscore and stands alone for an empty key. Long names end at 64 characters.
  for (const auto& entry : names) EXPECT_EQ(journalFieldName(entry.key), entry.name) << entry.key;
}

TEST(SyslogTargets, TheDocumentedFormsAndWhyOthersAreRefused) {
  const struct {
    const char* target;
    const char* facility;
    const char* normal;  // nullptr: refused
    int facilityNumber;
    const char* refusalPart;
  } cases[] = {
      {"tcp://127.0.0.1:514", "", "tcp://127.0.0.1:514", 1, ""},
      {"udp://logs.example:10514", "local7", "udp://logs.example:10514", 23, ""},
      {"tcp://[::1]:6514", "daemon", "tcp://[::1]:6514", 3, ""},
      {"unix:/dev/log", "auth", "unix:/dev/log", 4, ""},
      {"tcp://host:0", "", nullptr, 0, "from 1 to 65535"},
      {"tcp://host:65536", "", nullptr, 0, "from 1 to 65535"},
      {"tcp://host:x1", "", nullptr, 0, "is no port"},
      {"tcp://host", "", nullptr, 0, "names no port"},
      {"tls://host:6514", "", nullptr, 0, "TLS is the local collector's job"},
      {"127.0.0.1:514", "", nullptr, 0, "the forms are"},
      {"tcp://[::1:514", "", nullptr, 0, "in brackets"},
      {"tcp://ho st:514", "", nullptr, 0, "no host name"},
      {"unix:", "", nullptr, 0, "needs the path"},
      {"tcp://h:514", "local8", nullptr, 0, "unknown syslog facility 'local8'"},
  };
  for (const auto& c : cases) {
    std::string refusal;
    const auto target = parseSyslogTarget(c.target, c.facility, refusal);
    // A null normal form marks a target that must be refused, with the given part in the reason.
    // An accepted target must come back as the same text, and an empty facility means 1.
    if (c.normal == nullptr) {
      EXPECT_FALSE(target) << c.target;
      EXPECT_NE(refusal.find(c.refusalPart), std::string::npos) << c.target << ": " << refusal;
    } else {
      ASSERT_TRUE(target) << c.target << ": " << refusal;
      EXPECT_EQ(target->text(), c.normal);
      EXPECT_EQ(target->facility, c.facilityNumber);
    }
  }
  // With the slash the path has 109 bytes, more than the 108 that a Unix socket address holds on
  // Linux.
  std::string longPath(108, 'p');
  std::string refusal;
  EXPECT_FALSE(parseSyslogTarget("unix:/" + longPath, "", refusal));
  // Walks the library's own table, so a facility added there is checked without a change here.
  for (const auto& facility : syslogFacilities) EXPECT_EQ(syslogFacilityFromName(facility.name), facility.number);
}

TEST(JournalTargets, NamespaceNames) {
  // An empty answer means the name is accepted. The empty name is accepted too, a slash is not,
  // and 65 characters are too many.
  EXPECT_EQ(journalNamespaceRefusal(""), "");
  EXPECT_EQ(journalNamespaceRefusal("app-1.prod_x"), "");
  EXPECT_NE(journalNamespaceRefusal("a/b"), "");
  EXPECT_NE(journalNamespaceRefusal("../x"), "");
  EXPECT_NE(journalNamespaceRefusal(std::string(65, 'n')), "");
}

}  // namespace
