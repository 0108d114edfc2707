// The line format: the exact bytes of a line built from known record fields,
// and the same bytes as spdlog's pattern formatter for the same pattern.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/details/os.h>
#include <spdlog/pattern_formatter.h>

#include "common/LogLevels.h"
#include "outputs/format/LineFormatter.h"
#include "platform/Ids.h"

using namespace QuorvixLog;

namespace {

struct Fields {
  std::int64_t nanosecondsSinceEpoch;
  LogLevel level;
  std::size_t threadId;
  std::string name;
  std::string payload;
};

spdlog::details::log_msg recordOf(const Fields& fields) {
  spdlog::details::log_msg record(spdlog::string_view_t(fields.name.data(), fields.name.size()),
                                  static_cast<spdlog::level::level_enum>(fields.level),
                                  spdlog::string_view_t(fields.payload.data(), fields.payload.size()));
  record.time = spdlog::log_clock::time_point(
      std::chrono::duration_cast<spdlog::log_clock::duration>(std::chrono::nanoseconds(fields.nanosecondsSinceEpoch)));
  record.thread_id = fields.threadId;
  return record;
}

std::string formatted(spdlog::formatter& formatter, const Fields& fields) {
  spdlog::memory_buf_t line;
  formatter.format(recordOf(fields), line);
  return std::string(line.data(), line.size());
}

constexpr std::int64_t second = 1000000000;
constexpr std::int64_t christmasEve = 1798095330 * second;  // 2026-12-24T06:55:30Z

// One formatter for every row, in this order: the rows step within a second,
// across seconds, forwards and back, so a stale cached second would show.
TEST(LineFormat, KnownFieldsGiveTheseBytes) {
  struct Case {
    Fields fields;
    std::string expectedWithoutProcessId[2];  // the text before and after the process id
  };
  const std::string big(300, 'x');
  const std::vector<Case> cases = {
      {{christmasEve + 12345, 0, 4242, "/stage/motor", "verbose text"},
       {"[Verbose ] [2026-12-24T06:55:30.000012345] [", ":4242] [/stage/motor] verbose text\r\n"}},
      {{christmasEve + 999999999, 1, 4242, "/stage/motor", "trace"},
       {"[Trace   ] [2026-12-24T06:55:30.999999999] [", ":4242] [/stage/motor] trace\r\n"}},
      {{christmasEve + second, 2, 7, "/a", "debug"}, {"[Debug   ] [2026-12-24T06:55:31.000000000] [", ":7] [/a] debug\r\n"}},
      {{christmasEve - 1, 3, 7, "/a", "info"}, {"[Info    ] [2026-12-24T06:55:29.999999999] [", ":7] [/a] info\r\n"}},
      {{951868799 * second + 500000000, 4, 1, "", "leap day"},
       {"[Warning ] [2000-02-29T23:59:59.500000000] [", ":1] [] leap day\r\n"}},
      {{0, 5, 0, "/x/y/z", ""}, {"[Error   ] [1970-01-01T00:00:00.000000000] [", ":0] [/x/y/z] \r\n"}},
      {{2147483648 * second + 1, 6, 18446744073709551615u, "/big", "after 2038"},
       {"[Critical] [2038-01-19T03:14:08.000000001] [", ":18446744073709551615] [/big] after 2038\r\n"}},
      {{christmasEve + 5, 7, 99, "/m", big}, {"[Meta    ] [2026-12-24T06:55:30.000000005] [", ":99] [/m] " + big + "\r\n"}},
  };
  const std::string processId = std::to_string(Platform::currentProcessId());
  ASSERT_EQ(processId, std::to_string(spdlog::details::os::pid()));
  const auto formatter = makeLineFormatter();
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(*formatter, c.fields),
              c.expectedWithoutProcessId[0] + processId + c.expectedWithoutProcessId[1])
        << "level " << c.fields.level;
  }
}

// The pattern and settings the line format stands for, printed by spdlog
// itself with its own "%P": both must agree byte for byte.
TEST(LineFormat, SameBytesAsSpdlogsPatternFormatter) {
  spdlog::pattern_formatter reference("[%l] [%Y-%m-%dT%H:%M:%S.%F] [%P:%t] [%n] %v", spdlog::pattern_time_type::utc,
                                      "\r\n");
  const auto ours = makeLineFormatter();
  const auto cloned = ours->clone();
  const std::string withBytes("a\0b\xff\r\n{}%v", 10);
  std::int64_t time = christmasEve;
  // Steps of a little over a third of a second, some of them backwards.
  for (int step = 0; step < 200; ++step) {
    time += (step % 7 == 3 ? -1 : 1) * 333333337 + step;
    const Fields fields{time, static_cast<LogLevel>(step % 8), static_cast<std::size_t>(step * 1013),
                        step % 5 == 0 ? std::string() : "/n" + std::to_string(step),
                        step % 3 == 0 ? withBytes : std::string(static_cast<std::size_t>(step), 'm')};
    const std::string expected = formatted(reference, fields);
    EXPECT_EQ(formatted(*ours, fields), expected) << "step " << step;
    EXPECT_EQ(formatted(*cloned, fields), expected) << "step " << step;
  }
}

}  // namespace
