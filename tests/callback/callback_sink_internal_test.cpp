// The entry a callback sink builds from a record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "outputs/callback/CallbackSink.h"
#include "outputs/format/LineFormatter.h"

using namespace QuorvixLog;

namespace {

// Collects a copy of each delivered entry. The callback captures this, so a Delivered must stay in
// place and outlive the sinks it hands out; the tests declare it before the sink, which is then
// destroyed first.
struct Delivered {
  std::vector<LogEntry> entries;
  std::shared_ptr<CallbackSink> sink() {
    return std::make_shared<CallbackSink>([this](const LogEntry& e) { entries.push_back(e); });
  }
};

// The log_msg keeps views of name and text, not copies, so the caller's storage must live until
// the sink has handled the record.
spdlog::details::log_msg record(std::string_view name, int level, std::string_view text) {
  spdlog::details::log_msg msg(spdlog::string_view_t(name.data(), name.size()),
                               static_cast<spdlog::level::level_enum>(level),
                               spdlog::string_view_t(text.data(), text.size()));
  // 2021-03-04 05:06:07.123456789 UTC
  msg.time = spdlog::log_clock::time_point(std::chrono::duration_cast<spdlog::log_clock::duration>(
      std::chrono::nanoseconds(1614834367123456789LL)));
  msg.thread_id = 4242;
  return msg;
}

TEST(CallbackSink, EntryCarriesTheRecordsFields) {
  Delivered delivered;
  const auto sink = delivered.sink();
  sink->set_formatter(makeLineFormatter());
  // The {} and %v are placeholders to fmt and to spdlog's patterns; as record text they must come
  // through literally, in the message as well as in the formatted line.
  sink->log(record("/a/b", 7, "text {} %v"));
  ASSERT_EQ(delivered.entries.size(), 1u);
  const LogEntry& entry = delivered.entries[0];
  EXPECT_EQ(entry.loggerName, "/a/b");
  EXPECT_EQ(entry.level, 7);
  // The 1614834367123456789 ns set in record, divided by 100 and with the remainder 89 dropped.
  EXPECT_EQ(entry.time, 16148343671234567LL);  // 100 ns units
  EXPECT_EQ(entry.threadId, 4242u);
  EXPECT_EQ(entry.message, "text {} %v");
  // The number before the colon may be anything, but the one after it must be the 4242 set in
  // record. The CR LF belongs to the formatted line only, not to message.
  EXPECT_TRUE(std::regex_match(entry.formattedMessage,
                               std::regex("\\[Meta    \\] \\[2021-03-04T05:06:07\\.123456789\\] \\[\\d+:4242\\] "
                                          "\\[/a/b\\] text \\{\\} %v\r\n")))
      << entry.formattedMessage;
}

TEST(CallbackSink, NameIsCutAtItsFirstNulAndLongLinesAreWhole) {
  Delivered delivered;
  const auto sink = delivered.sink();
  // The explicit length 9 keeps the NUL and what follows it; without it the string would end at
  // "/x" and there would be nothing to cut.
  const std::string name("/x\0hidden", 9);
  const std::string longText(1000, 'y');
  sink->log(record(name, 3, longText));
  ASSERT_EQ(delivered.entries.size(), 1u);
  EXPECT_EQ(delivered.entries[0].loggerName, "/x");
  EXPECT_EQ(delivered.entries[0].message, longText);
  // spdlog's default layout (local time), the whole long line, CR LF.
  const std::string& line = delivered.entries[0].formattedMessage;
  // Date and hour are matched by shape, since they depend on the time zone, while the milliseconds
  // .123 do not. The name may go on after /x here; only loggerName must be cut.
  EXPECT_TRUE(std::regex_match(line, std::regex("\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.123\\] \\[/x[^\\]]*\\] "
                                                "\\[Info    \\] y{1000}\r\n")))
      << line;
}

TEST(CallbackSink, RefusesAnEmptyCallbackAndFlushDoesNothing) {
  EXPECT_THROW(CallbackSink(std::function<void(const LogEntry&)>()), std::invalid_argument);
  Delivered delivered;
  delivered.sink()->flush();
  EXPECT_TRUE(delivered.entries.empty());
}

}  // namespace
