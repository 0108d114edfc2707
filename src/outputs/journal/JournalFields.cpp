/*
 * Turns a record into the bytes of one journal entry. journalFields appends the fixed fields first
 * and the record's own after them, each through appendJournalField, which chooses the text or the
 * binary form by the value alone. Only the record's own keys pass through journalFieldName; the
 * fixed names are written as they stand.
 */
#include "outputs/journal/JournalFields.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>

#include "common/LogLevels.h"
#include "outputs/remote/RecordContext.h"

namespace QuorvixLog {
namespace {

constexpr std::size_t journalFieldNameMax = 64;

}  // namespace

void appendJournalField(std::string& payload, std::string_view name, std::string_view value) {
  payload.append(name);
  if (value.find('\n') == std::string_view::npos) {
    payload.push_back('=');
    payload.append(value);
  } else {
    payload.push_back('\n');
    std::uint64_t size = value.size();
    // Shifting gives the lowest byte first whatever the machine's own order: a size of 300 is
    // written as 2C 01 and six zero bytes.
    for (int byte = 0; byte < 8; ++byte) payload.push_back(static_cast<char>((size >> (8 * byte)) & 0xFF));
    payload.append(value);
  }
  payload.push_back('\n');
}

std::string journalFields(const Record& record, std::string_view identifier) {
  const std::string_view message(record.payload.data(), record.payload.size());
  std::string payload;
  payload.reserve(message.size() + record.logger_name.size() + identifier.size() + 96);
  appendJournalField(payload, "MESSAGE", message);
  // One digit is enough, as syslogSeverity returns 2 to 7; the closing 0 lets the array be read as
  // a C string.
  const char priority[] = {static_cast<char>('0' + Remote::syslogSeverity(static_cast<LogLevel>(record.level))), 0};
  appendJournalField(payload, "PRIORITY", priority);
  appendJournalField(payload, "SYSLOG_IDENTIFIER", identifier);
  appendJournalField(payload, "QX_LOGGER", std::string_view(record.logger_name.data(), record.logger_name.size()));
  appendJournalField(payload, "TID", fmt::format_int(record.thread_id).c_str());
  std::string threadName;
  if (Remote::threadNameOf(record.thread_id, threadName)) appendJournalField(payload, "QX_THREAD_NAME", threadName);
  if (!record.source.empty()) {
    appendJournalField(payload, "CODE_FILE", record.source.filename);
    appendJournalField(payload, "CODE_LINE", fmt::format_int(record.source.line).c_str());
    if (record.source.funcname != nullptr) appendJournalField(payload, "CODE_FUNC", record.source.funcname);
  }
  for (std::size_t i = 0; i < record.fieldCount; ++i)
    appendJournalField(payload, journalFieldName(record.fields[i].key), record.fields[i].value);
  return payload;
}

std::string journalFieldName(std::string_view key) {
  std::string name;
  // The "F" counts towards the 64 characters, so a key of 64 digits loses its last one. Examples:
  // "user-id" becomes "USER_ID", "9a" becomes "F9A", "_x" becomes "F_X" and an empty key becomes
  // "F".
  if (key.empty() || key.front() == '_' || (key.front() >= '0' && key.front() <= '9')) name.push_back('F');
  for (const char c : key) {
    if (name.size() == journalFieldNameMax) break;
    if (c >= 'a' && c <= 'z') {
      name.push_back(static_cast<char>(c - 'a' + 'A'));
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name.push_back(c);
    } else {
      name.push_back('_');
    }
  }
  return name;
}

}  // namespace QuorvixLog
