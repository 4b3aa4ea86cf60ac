/* An independent calendar for the date tests: days from 1970-01-01 to a civil date and back,
 * written plainly from the Gregorian rule (eras of 400 years, March-based years), sharing nothing
 * with the runtime's own tables and formulas.
 */
#pragma once

#include <cstdint>

namespace calendar_oracle {

struct Civil {
  int64_t year;
  int month; /* 1-12 */
  int day;   /* 1-31 */
};

/* Days from 1970-01-01 to year-month-day (month 1-12), for any year. */
inline int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                   /* 0-399 */
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; /* 0-365, from March 1 */
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           /* 0-146096 */
  return era * 146097 + doe - 719468;
}

inline Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = (int)(doy - (153 * mp + 2) / 5 + 1);
  const int month = (int)(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

/* 0 = Sunday; 1970-01-01 was a Thursday. */
inline int WeekdayFromDays(int64_t z) { return (int)(((z + 4) % 7 + 7) % 7); }

}  // namespace calendar_oracle
