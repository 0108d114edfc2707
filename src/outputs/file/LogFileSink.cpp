/*
 * Appends each record's line to the file's shared writer and takes a ticket for it, which is
 * committed for warnings and worse, either here or through FileCommits.
 */
#include "outputs/file/LogFileSink.h"

#include <string_view>
#include <utility>

#include "common/LogLevels.h"
#include "outputs/Record.h"
#include "outputs/file/FileCommits.h"
#include "outputs/format/RecordLines.h"

namespace QuorvixLog {

LogFileSink::LogFileSink(std::shared_ptr<Files::LogFile> file, RecordFormat format, Files::HeaderSource header)
    : file_(std::move(file)), format_(format), headerUser_(header != nullptr) {}

LogFileSink::~LogFileSink() {
  // The header user was registered before construction, by headedWriter in fileOutput, so this
  // only gives it back; fileOutput does so itself if construction throws.
  if (headerUser_) file_->removeHeaderUser();
}

void LogFileSink::log(const spdlog::details::log_msg& message) {
  const auto& record = static_cast<const Record&>(message);
  // Backs lines when the record carries none, so it must outlive the append.
  spdlog::memory_buf_t own;
  std::string_view lines;
  if (record.lines != nullptr) {
    lines = record.lines->in(format_, record);
  } else {
    formatRecordAs(record, format_, own);
    lines = std::string_view(own.data(), own.size());
  }
  // Behind every line of the file's lanes stamped before it.
  const Files::LogFile::Ticket ticket = file_->appendForCommit(lines, Files::laneKeyAt(record.time));
  if (record.level < Level::Warning) return;
  if (!FileCommits::hold(file_, ticket)) file_->commit(ticket);
}

void LogFileSink::flush() { file_->flush(); }

void LogFileSink::set_pattern(const std::string&) {}

void LogFileSink::set_formatter(std::unique_ptr<spdlog::formatter>) {}

}  // namespace QuorvixLog
