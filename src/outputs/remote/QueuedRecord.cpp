/*
 * Packs what a record views into one string and later rebuilds a record that views that string.
 * of() writes the parts in a fixed order and notes most of their sizes; view() walks the same
 * order with a moving pointer. The two must change together, since nothing in the text marks which
 * part is which.
 */
#include "outputs/remote/QueuedRecord.h"

#include <cstring>
#include <string>
#include <utility>

namespace QuorvixLog::Remote {

QueuedRecord QueuedRecord::of(const Record& record) {
  QueuedRecord queued;
  const std::string_view logger(record.logger_name.data(), record.logger_name.size());
  const std::string_view message(record.payload.data(), record.payload.size());
  // Noted apart from the text, because a missing source or function and an empty name look the
  // same there: just a NUL.
  queued.hasSource_ = !record.source.empty();
  const std::string_view file = queued.hasSource_ && record.source.filename != nullptr
                                    ? std::string_view(record.source.filename)
                                    : std::string_view();
  queued.hasFunction_ = queued.hasSource_ && record.source.funcname != nullptr;
  const std::string_view function = queued.hasFunction_ ? std::string_view(record.source.funcname) : std::string_view();
  std::string& text = queued.text_;
  // The 4 is for the four NULs. Logger "net", message "up", file "a.c", function "f" and one field
  // k=v need 9 + 4 bytes, then 8 + 2 for the field: 23 in all.
  std::size_t size = logger.size() + message.size() + file.size() + function.size() + 4;
  for (std::size_t i = 0; i < record.fieldCount; ++i)
    size += 2 * sizeof(std::uint32_t) + record.fields[i].key.size() + record.fields[i].value.size();
  text.reserve(size);
  text.append(logger).push_back('\0');
  text.append(message).push_back('\0');
  text.append(file).push_back('\0');
  text.append(function).push_back('\0');
  for (std::size_t i = 0; i < record.fieldCount; ++i) {
    const RecordField& field = record.fields[i];
    const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(field.key.size()),
                                    static_cast<std::uint32_t>(field.value.size())};
    text.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    text.append(field.key).append(field.value);
  }
  queued.fieldCount_ = static_cast<std::uint32_t>(record.fieldCount);
  queued.loggerSize_ = static_cast<std::uint32_t>(logger.size());
  queued.messageSize_ = static_cast<std::uint32_t>(message.size());
  queued.fileSize_ = static_cast<std::uint32_t>(file.size());
  queued.time_ = record.time;
  queued.threadId_ = record.thread_id;
  queued.level_ = static_cast<int>(record.level);
  queued.line_ = record.source.line;
  return queued;
}

// Sets only the text and the flag, without the layout view() walks, so isNotice() must be asked
// first and the text read with noticeText().
QueuedRecord QueuedRecord::notice(std::string text) {
  QueuedRecord queued;
  queued.text_ = std::move(text);
  queued.notice_ = true;
  return queued;
}

Record QueuedRecord::view(std::vector<RecordField>& fields) const {
  const char* at = text_.data();
  const spdlog::string_view_t logger(at, loggerSize_);
  at += loggerSize_ + 1;
  const spdlog::string_view_t message(at, messageSize_);
  at += messageSize_ + 1;
  const char* file = at;
  at += fileSize_ + 1;
  const char* function = at;
  // The function's size is not stored but found by its NUL; without a function the length is 0 and
  // this steps over the NUL alone.
  at += std::char_traits<char>::length(at) + 1;
  const spdlog::source_loc source =
      hasSource_ ? spdlog::source_loc(file, line_, hasFunction_ ? function : nullptr) : spdlog::source_loc();
  fields.clear();
  for (std::uint32_t i = 0; i < fieldCount_; ++i) {
    std::uint32_t sizes[2];
    // Copied out, as the sizes may start at any address, where reading them through a uint32
    // pointer is not allowed.
    std::memcpy(sizes, at, sizeof sizes);
    at += sizeof sizes;
    const std::string_view key(at, sizes[0]);
    at += sizes[0];
    fields.push_back({key, std::string_view(at, sizes[1])});
    at += sizes[1];
  }
  Record record(time_, source, logger, static_cast<spdlog::level::level_enum>(level_), message);
  record.thread_id = threadId_;
  // Taken only after the loop: adding a field may move the vector's storage.
  record.fields = fields.data();
  record.fieldCount = fields.size();
  return record;
}

}  // namespace QuorvixLog::Remote
