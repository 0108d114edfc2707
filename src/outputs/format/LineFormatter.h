// The library's one line format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <spdlog/formatter.h>

namespace QuorvixLog {

// Writes "[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v" in UTC with CR LF, the
// bytes spdlog's pattern formatter gives for that pattern, without its
// per-flag calls: the date and time text is kept for the current second and
// the process id text for the current id, so a record costs a few copies and
// two number conversions, and no allocation beyond growing dest. It marks the
// level word (without its padding) as the record's colour range, the part a
// console sink may colour. Like every
// spdlog formatter it is used by one sink under that sink's lock.
class LineFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  void refreshSecond(std::int64_t second);
  void refreshProcessId(std::uint32_t id);

  // "YYYY-MM-DDTHH:MM:SS" (longer for years past 9999).
  char dateTime_[40] = {};
  std::size_t dateTimeSize_ = 0;
  std::int64_t second_ = INT64_MIN;
  char processId_[12] = {};
  std::size_t processIdSize_ = 0;
  std::uint32_t processIdValue_ = 0;
  bool haveProcessId_ = false;
};

// A new formatter of the line format, for a sink of the library.
std::unique_ptr<spdlog::formatter> makeLineFormatter();

// The bytes of one info line of this process and thread with an empty message
// for the logger of that fully qualified name: about the least a record of
// that logger takes in a file.
std::size_t emptyLineLength(std::string_view loggerName);

}  // namespace QuorvixLog
