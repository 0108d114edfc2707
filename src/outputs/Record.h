// A record on its way to the sinks: spdlog's record (time, thread, level,
// logger name, message, source) with what the library adds: the format the
// logger asks of its text outputs and the record's key/value fields. Every
// text is a view into the caller's memory; nothing is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include <spdlog/details/log_msg.h>

#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

class RecordLines;

struct RecordField {
  std::string_view key;
  std::string_view value;
};

// The library's sinks and formatters take every log_msg they get from a node
// as a Record (NodeSinks delivers nothing else); client sinks see the base.
struct Record : spdlog::details::log_msg {
  using spdlog::details::log_msg::log_msg;

  RecordFormat format = RecordFormat::Text;
  const RecordField* fields = nullptr;
  std::size_t fieldCount = 0;
  // The record's lines, shared by the sinks of one delivery (NodeSinks).
  RecordLines* lines = nullptr;
};

}  // namespace QuorvixLog
