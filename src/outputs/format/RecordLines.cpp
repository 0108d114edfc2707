#include "outputs/format/RecordLines.h"

#include <atomic>
#include <optional>

#include "common/ReleasableState.h"
#include "outputs/format/RecordFormatter.h"
#include "outputs/format/ThreadNames.h"
#include "platform/Ids.h"

namespace QuorvixLog {
namespace {

// Enough for the threads that log at once in most programs; a thread starts
// its search at the slot of its id, so threads mostly keep to their own.
constexpr std::size_t formatterSlotCount = 16;

// A cache line each, so that threads on their own slots do not share lines.
struct FormatterSlot {
  alignas(64) std::atomic<bool> taken{false};
  RecordFormatter formatter{std::nullopt};
};

struct FormatterSlots {
  FormatterSlot slots[formatterSlotCount];
};

std::atomic<FormatterSlots*> currentFormatterSlots{nullptr};

class SlotRelease {
 public:
  explicit SlotRelease(std::atomic<bool>& taken) noexcept : taken_(taken) {}
  ~SlotRelease() { taken_.store(false, std::memory_order_release); }
  SlotRelease(const SlotRelease&) = delete;
  SlotRelease& operator=(const SlotRelease&) = delete;

 private:
  std::atomic<bool>& taken_;
};

}  // namespace

void formatRecordAs(const Record& record, RecordFormat format, spdlog::memory_buf_t& dest) {
  FormatterSlots& shared = stateMadeOnFirstUse(currentFormatterSlots);
  const std::size_t first = static_cast<std::size_t>(record.thread_id % formatterSlotCount);
  for (std::size_t i = 0; i < formatterSlotCount; ++i) {
    FormatterSlot& slot = shared.slots[(first + i) % formatterSlotCount];
    if (slot.taken.load(std::memory_order_relaxed) || slot.taken.exchange(true, std::memory_order_acquire)) continue;
    const SlotRelease release(slot.taken);
    slot.formatter.formatAs(record, format, dest);
    return;
  }
  RecordFormatter(std::nullopt).formatAs(record, format, dest);
}

void prepareFormatterSlots() {
  static_cast<void>(stateMadeOnFirstUse(currentFormatterSlots));
  static_cast<void>(Platform::currentProcessId());
  prepareThreadNames();
}

void releaseFormatterSlots() noexcept { delete currentFormatterSlots.exchange(nullptr, std::memory_order_acq_rel); }

std::string_view RecordLines::in(RecordFormat format, const Record& record) {
  Line& line = lines_[static_cast<std::size_t>(format)];
  if (!line.made) {
    // Only the text formats mark a colour range.
    record.color_range_start = record.color_range_end = 0;
    formatRecordAs(record, format, line.bytes);
    line.colorStart = record.color_range_start;
    line.colorEnd = record.color_range_end;
    line.made = true;
  }
  record.color_range_start = line.colorStart;
  record.color_range_end = line.colorEnd;
  return {line.bytes.data(), line.bytes.size()};
}

void RecordLines::appendTo(spdlog::memory_buf_t& dest, RecordFormat format, const Record& record) {
  const std::string_view line = in(format, record);
  const std::size_t at = dest.size();
  dest.append(line.data(), line.data() + line.size());
  if (record.color_range_end > record.color_range_start) {
    record.color_range_start += at;
    record.color_range_end += at;
  }
}

}  // namespace QuorvixLog
