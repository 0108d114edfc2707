// Records as RFC 5424 syslog messages.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "outputs/Record.h"

namespace QuorvixLog {

// The SD-ID of the library's SD-ELEMENT: a name with the documentation
// enterprise number of RFC 5612.
constexpr std::string_view syslogSdId = "qxlog@32473";

// Writes "<PRI>1 TIMESTAMP HOSTNAME APP-NAME PROCID - [SD] BOM MSG": PRI from
// the facility and Remote::syslogSeverity of the record's level, the time in
// UTC with microseconds, the host's name, appName and the process id (header
// fields as printable ASCII, cut at their RFC lengths, "-" when empty),
// MSGID "-", the record's SD-ELEMENT (syslogStructuredData), and the message
// as UTF-8 after a byte order mark (bytes that are no UTF-8 become U+FFFD).
// A maxSize other than 0 cuts the message there, at a character boundary.
class SyslogFormatter {
 public:
  SyslogFormatter(int facility, std::string_view appName, std::size_t maxSize);
  // Not synchronised: one sender's formatter, used on its thread.
  std::string format(const Record& record);
  // A message of the library's own at warning, for the sender's notices;
  // safe on any thread.
  std::string notice(std::string_view text) const;

 private:
  struct SecondText {
    std::int64_t second = INT64_MIN;
    char text[32] = {};
    std::size_t size = 0;
  };
  std::string formatWith(const Record& record, SecondText& second) const;

  const int facility_;
  const std::string hostName_;
  const std::string appName_;
  const std::size_t maxSize_;
  SecondText second_;
};

// The record's SD-ELEMENT, [qxlog@32473 logger="..." tid="..."], with
// thread="..." when the thread has a name and file, line and func when the
// record carries its source, then the record's own key/value fields in their
// order, named by syslogParamName, values as appendSyslogParamValue writes
// them.
void appendSyslogStructuredData(const Record& record, std::string& out);

// A key as an SD PARAM-NAME: 1 to 32 printable ASCII characters without
// '=', ' ', ']' and '"' (those become '_'; an empty key "_").
std::string syslogParamName(std::string_view key);
// A PARAM-VALUE between its quotes: '"', '\' and ']' escaped by '\'.
void appendSyslogParamValue(std::string& out, std::string_view value);
// The text as UTF-8: valid sequences as they are, every other byte as U+FFFD.
void appendValidUtf8(std::string& out, std::string_view text);
// The longest start of a UTF-8 text no longer than size that ends at a
// character boundary.
std::size_t utf8CutPoint(std::string_view text, std::size_t size);

}  // namespace QuorvixLog
