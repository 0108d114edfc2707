// A record's lines, each format formatted once however many sinks write it.
// The node formats the lines its files want before it takes its fan-out lock
// (several threads then format at once, and the locks cover only copies);
// a sink that finds its format not yet made makes it then, for the sinks
// after it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include <spdlog/common.h>

#include "outputs/Record.h"
#include "outputs/format/RecordFormat.h"

namespace QuorvixLog {

class RecordLines {
 public:
  // The line of record in format, made on first ask. The record's colour
  // range (LineFormatter.h) is set for the line, relative to its start.
  std::string_view in(RecordFormat format, const Record& record);
  // Appends the line to dest, the colour range relative to dest.
  void appendTo(spdlog::memory_buf_t& dest, RecordFormat format, const Record& record);

 private:
  struct Line {
    spdlog::memory_buf_t bytes;
    bool made = false;
    std::size_t colorStart = 0;
    std::size_t colorEnd = 0;
  };
  std::array<Line, recordFormatCount> lines_;
};

// Formats record in format into dest with a formatter borrowed for the call:
// any thread, no lock. A thread finds a formatter of its own among a few
// shared ones (each keeps its date and time text between records); when all
// are in use it formats with a new one.
void formatRecordAs(const Record& record, RecordFormat format, spdlog::memory_buf_t& dest);
// Makes the shared formatters and what formatting reads that is made on
// first use (the process id cache, the thread names' home), if not made yet:
// called when a sink joins a node, before any record can need them. Records
// are formatted outside every lock a fork waits for, so a thread may be
// formatting at a fork; a child must then find nothing left to make (a
// static's guard another thread held, an allocator a sanitizer left locked).
void prepareFormatterSlots();
// At unload, when no record is on its way: deletes the shared formatters.
void releaseFormatterSlots() noexcept;

}  // namespace QuorvixLog
