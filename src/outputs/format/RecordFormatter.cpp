/*
 * Picks the format for a record and passes the record to that format's formatter, or copies the
 * line from the record's RecordLines when it carries them.
 */
#include "outputs/format/RecordFormatter.h"

#include "outputs/format/RecordLines.h"

namespace QuorvixLog {

void RecordFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
  const auto& record = static_cast<const Record&>(msg);
  const RecordFormat format = fixed_ ? *fixed_ : record.format;
  if (record.lines != nullptr)
    record.lines->appendTo(dest, format, record);
  else
    formatAs(record, format, dest);
}

// Leaves record.lines alone: RecordLines::in makes a missing line through formatRecordAs, which
// calls this, so asking the lines here would recurse without end.
void RecordFormatter::formatAs(const Record& record, RecordFormat format, spdlog::memory_buf_t& dest) {
  switch (format) {
    case RecordFormat::Text:
      text_.formatRecord(record, dest);
      return;
    case RecordFormat::TextLf:
      textLf_.formatRecord(record, dest);
      return;
    case RecordFormat::Json:
      json_.formatRecord(record, dest);
      return;
  }
}

std::unique_ptr<spdlog::formatter> RecordFormatter::clone() const { return std::make_unique<RecordFormatter>(fixed_); }

std::unique_ptr<spdlog::formatter> makeRecordFormatter() { return std::make_unique<RecordFormatter>(std::nullopt); }

}  // namespace QuorvixLog
