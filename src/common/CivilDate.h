// A day count since 1970-01-01 as a civil date (proleptic Gregorian), and a
// time since then split into days or seconds, without the C library: gmtime
// may take the time zone lock, which a signal handler must not, and the
// arithmetic is a few divisions.
#pragma once

#include <cstdint>

namespace QuorvixLog {

// a / b and a % b with the quotient rounded down, so that a time before 1970
// still falls in its own day or second with a remainder of zero or more.
struct FlooredDivision {
  std::int64_t quotient;
  std::int64_t remainder;
};

constexpr FlooredDivision floorDivide(std::int64_t a, std::int64_t b) noexcept {
  const bool below = a % b < 0;
  return FlooredDivision{a / b - (below ? 1 : 0), a % b + (below ? b : 0)};
}

static_assert(floorDivide(-1, 86400).quotient == -1 && floorDivide(-1, 86400).remainder == 86399);
static_assert(floorDivide(86400, 86400).quotient == 1 && floorDivide(86400, 86400).remainder == 0);

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

constexpr CivilDate civilDateOfDay(std::int64_t daysSinceEpoch) noexcept {
  const std::int64_t days = daysSinceEpoch + 719468;  // from 0000-03-01
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;  // March is 0
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  return CivilDate{static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month,
                   dayOfYear - (153 * monthIndex + 2) / 5 + 1};
}

static_assert(civilDateOfDay(0).year == 1970 && civilDateOfDay(0).month == 1 && civilDateOfDay(0).day == 1);
static_assert(civilDateOfDay(-1).year == 1969 && civilDateOfDay(-1).month == 12 && civilDateOfDay(-1).day == 31);
static_assert(civilDateOfDay(11016).year == 2000 && civilDateOfDay(11016).month == 2 &&
              civilDateOfDay(11016).day == 29);

}  // namespace QuorvixLog
