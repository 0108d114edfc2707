// A record as the fields of the journal's native protocol.
#pragma once

#include <string>
#include <string_view>

#include "outputs/Record.h"

namespace QuorvixLog {

// Appends one field, "NAME=value\n", or for a value with a line feed the
// protocol's binary form: "NAME\n", the value's length as 64-bit little
// endian, the value, "\n".
void appendJournalField(std::string& payload, std::string_view name, std::string_view value);

// The record's fields: MESSAGE, PRIORITY (Remote::syslogSeverity),
// SYSLOG_IDENTIFIER (identifier), QX_LOGGER (the logger's fully qualified
// name), TID, QX_THREAD_NAME when the thread has a name, and CODE_FILE,
// CODE_LINE, CODE_FUNC when the record carries its source, then the record's
// own key/value fields in their order, named by journalFieldName, values as
// they are (appendJournalField).
std::string journalFields(const Record& record, std::string_view identifier);

// A key as a valid journal field name: upper case letters, digits and "_",
// not starting with "_" (the journal's trusted fields) or a digit (then
// "F" comes first), at most 64 characters; other characters become "_".
std::string journalFieldName(std::string_view key);

}  // namespace QuorvixLog
