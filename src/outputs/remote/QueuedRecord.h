// A record as it waits in a sender's queue: a copy of what the log_msg
// views, made on the logging thread with one allocation; the sender's thread
// formats it (src/outputs/journal/JournalFields.h,
// src/outputs/syslog/SyslogMessage.h), so that the logging thread pays for a
// copy, not for a format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/Record.h"

namespace QuorvixLog::Remote {

class QueuedRecord {
 public:
  QueuedRecord() = default;
  static QueuedRecord of(const Record& record);
  // A notice of the library's own (Transport::notice) with this text.
  static QueuedRecord notice(std::string text);

  bool isNotice() const noexcept { return notice_; }
  std::string_view noticeText() const noexcept { return text_; }
  // A Record that views this record: the same logger name, level, time,
  // thread, source, message and fields, the fields' views written into
  // fields (the sender's thread reuses one vector, so no allocation per
  // record). Valid while the record and fields live.
  Record view(std::vector<RecordField>& fields) const;
  // What it holds, for the queue's bound in bytes.
  std::size_t size() const noexcept { return text_.size(); }

 private:
  // The logger's name, the message, the source's file and function names,
  // each followed by a NUL (the source's names are read as C strings); then
  // per field its key's and value's sizes (two uint32, unaligned) and its
  // key and value (both may hold any byte, NUL too).
  std::string text_;
  std::uint32_t fieldCount_ = 0;
  std::uint32_t loggerSize_ = 0;
  std::uint32_t messageSize_ = 0;
  std::uint32_t fileSize_ = 0;
  spdlog::log_clock::time_point time_{};
  std::uint64_t threadId_ = 0;
  int level_ = 0;
  int line_ = 0;
  bool hasSource_ = false;
  bool hasFunction_ = false;
  bool notice_ = false;
};

}  // namespace QuorvixLog::Remote
