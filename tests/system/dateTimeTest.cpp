/* Tests of the date and time types: second counts against an independent calendar over a wide
 * range, printing and parsing (under a stopped clock), comparisons, local and universal time under
 * installed time-zone rules in both halves of the year (checked under Wine against the operating
 * system's own conversions as well), and the registered types.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/types/dataTypes.h"
#include "system/dateTime.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"
#include "tests/system/calendarOracle.h"
#include "tests/system/fixedClock.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace zovra::sys;
using calendar_oracle::CivilFromDays;
using calendar_oracle::DaysFromCivil;
using calendar_oracle::WeekdayFromDays;

// Sets only the six given fields and leaves dayOfTheWeek and dayInTheYear zero. Months are
// zero-based Month values, and callers pass fields outside their ranges on purpose to test
// carrying and refusal.
static DateTime At(int year, Month month, int day, int hour = 0, int minute = 0, int second = 0) {
  DateTime dt = {};
  dt.year = year;
  dt.month = month;
  dt.day = day;
  dt.hour = hour;
  dt.minute = minute;
  dt.second = second;
  return dt;
}

// Renders the fields without the code under test, with the month shifted to 1-based, so failures
// compare readable strings. The weekday is not included and is checked separately. A year wider
// than four digits widens the text, as in "2147483647-03-08 23:59:59".
static std::string Text(const DateTime & dt) {
  char buffer[DATE_TIME_STRING_SIZE];
  snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d", dt.year, dt.month + 1, dt.day, dt.hour, dt.minute,
           dt.second);
  return buffer;
}

/* The fields a second count must break down to, from the independent calendar. */
static void ExpectBreakdown(SecSince1970 seconds) {
  // Floor division done by hand, because C++ division truncates toward zero. For -1 the quotient
  // is 0 and the remainder is -1, so days becomes -1 and rest is 86399, which is 23:59:59 on the
  // last day of 1969.
  int64_t days = seconds / 86400;
  if (seconds % 86400 < 0) days--;
  const int64_t rest = seconds - days * 86400;
  // The oracle's month is 1-based, hence the civil.month - 1 compared against the Month field.
  const calendar_oracle::Civil civil = CivilFromDays(days);
  DateTime dt;
  dt.FromSeconds(seconds);
  ASSERT_EQ(dt.year, civil.year) << seconds;
  ASSERT_EQ(dt.month, civil.month - 1) << seconds;
  ASSERT_EQ(dt.day, civil.day) << seconds;
  ASSERT_EQ(dt.hour, rest / 3600) << seconds;
  ASSERT_EQ(dt.minute, rest % 3600 / 60) << seconds;
  ASSERT_EQ(dt.second, rest % 60) << seconds;
  ASSERT_EQ(dt.dayOfTheWeek, WeekdayFromDays(days)) << seconds;
  // dayInTheYear is zero-based: the day count minus the count of January 1 of the same year.
  ASSERT_EQ(dt.dayInTheYear, days - DaysFromCivil(civil.year, 1, 1)) << seconds;
  // After the breakdown, converting back must give the same count.
  ASSERT_EQ(dt.ToSeconds(), seconds) << seconds;
}

TEST(DateTimeSeconds, TableOfInstants) {
  // Months here are 1-based, unlike Month, and are shifted when At is called.
  const struct {
    int year, month, day, hour, minute, second;  // month 1-12
  } cases[] = {
      {1970, 1, 1, 0, 0, 0},      {1969, 12, 31, 23, 59, 59}, {1900, 2, 28, 12, 0, 0}, {1900, 3, 1, 0, 0, 0},
      {2000, 2, 29, 23, 59, 59},  {2000, 3, 1, 0, 0, 0},      {1904, 2, 29, 6, 30, 0}, {2100, 3, 1, 0, 0, 1},
      {2024, 12, 31, 23, 59, 59}, {2025, 1, 1, 0, 0, 0},      {2038, 1, 19, 3, 14, 8}, {2106, 2, 7, 6, 28, 16},
      {1601, 1, 1, 0, 0, 0},      {1600, 2, 29, 0, 0, 0},     {1, 1, 1, 0, 0, 0},      {9999, 12, 31, 23, 59, 59},
      {1582, 10, 15, 0, 0, 0},    {-1, 12, 31, 0, 0, 0},
  };
  for (const auto & c : cases) {
    // The expected count comes from the oracle's day count, not from the code under test. The
    // table takes in year 1, year -1, 9999, 1582 and the 32-bit limits of 2038 and 2106.
    const SecSince1970 expected =
        ((DaysFromCivil(c.year, c.month, c.day) * 24 + c.hour) * 60 + c.minute) * 60 + c.second;
    EXPECT_EQ(At(c.year, (Month)(c.month - 1), c.day, c.hour, c.minute, c.second).ToSeconds(), expected)
        << c.year << "-" << c.month << "-" << c.day;
    ExpectBreakdown(expected);
  }
}

TEST(DateTimeSeconds, SweepOfCountsBreaksDownLikeTheGregorianCalendar) {
  // About 600 years either side of 1970, in steps that walk through every hour and weekday.
  const SecSince1970 step = 86400LL * 97 + 3600 * 5 + 61;
  // The step is 97 days plus 5 hours and 61 seconds, 8,399,161 seconds. 97 days is 6 modulo 7, so
  // the weekday moves through all seven, and 5 hours is coprime to 24, so the hour moves through
  // all 24. About 4,500 counts are checked across roughly ±602 years.
  for (SecSince1970 s = -19000000000LL; s < 19000000000LL; s += step) ExpectBreakdown(s);
  // A dense walk of three days either side of zero, where the floor-division sign handling
  // matters. Steps of 3599 seconds also move the minute and second.
  for (SecSince1970 s = -3 * 86400; s <= 3 * 86400; s += 3599) ExpectBreakdown(s);
}

TEST(DateTimeSeconds, EpochAndTheSecondBefore) {
  DateTime dt;
  dt.FromSeconds(0);
  EXPECT_EQ(Text(dt), "1970-01-01 00:00:00");
  EXPECT_EQ(dt.dayOfTheWeek, thursday);
  EXPECT_EQ(dt.dayInTheYear, 0);
  dt.FromSeconds(-1);
  EXPECT_EQ(Text(dt), "1969-12-31 23:59:59");
  EXPECT_EQ(dt.dayOfTheWeek, wednesday);
  // 1969 is not a leap year, so its last day has zero-based index 364.
  EXPECT_EQ(dt.dayInTheYear, 364);
}

/* Any 64-bit count can be typed or stored: the extreme ones break down to the ends of the years a
   date can hold instead of overflowing the year. */
TEST(DateTimeSeconds, ExtremeCountsStopAtTheLastYears) {
  const struct {
    int64 seconds;
    int year;
  } cases[] = {
      {INT64_MAX, 1000000000},
      {INT64_MIN + 1, -1000000000},
      {1000000000000000000LL, 1000000000},
      {-68000000000000000LL, -1000000000},
      {67000000000000000LL, 1000000000}, /* year 2123147449 unclamped */
  };
  // Every case lands on ±1000000000. The last count would give year 2123147449 unclamped, so the
  // clamp applies well inside the int range.
  for (const auto & c : cases) {
    DateTime dt;
    dt.FromSeconds(c.seconds);
    EXPECT_EQ(dt.year, c.year) << c.seconds;
  }
  DateTime last;
  // At the top the clamp gives the year's last second, December 31 at second 59.
  last.FromSeconds(INT64_MAX);
  EXPECT_EQ(last.month, december);
  EXPECT_EQ(last.day, 31);
  EXPECT_EQ(last.second, 59);
}

TEST(DateTimeSeconds, OutOfRangeFieldsCarryOver) {
  // Month 12 is one past december in zero-based months, so it carries into January of the next
  // year.
  EXPECT_EQ(At(2023, (Month)12, 1).ToSeconds(), At(2024, january, 1).ToSeconds());
  EXPECT_EQ(At(2024, (Month)-1, 1).ToSeconds(), At(2023, december, 1).ToSeconds());
  // -13 is -2×12 + 11, so the date lands two years back, in December 2022.
  EXPECT_EQ(At(2024, (Month)-13, 1).ToSeconds(), At(2022, december, 1).ToSeconds());
  // 2024 is a leap year, so February 30 is March 1.
  EXPECT_EQ(At(2024, february, 30).ToSeconds(), At(2024, march, 1).ToSeconds());
  EXPECT_EQ(At(2024, march, 1, 25).ToSeconds(), At(2024, march, 2, 1).ToSeconds());
  // A minute of -1 borrows through the hour and the day into February 29.
  EXPECT_EQ(At(2024, march, 1, 0, -1).ToSeconds(), At(2024, february, 29, 23, 59).ToSeconds());
  EXPECT_EQ(DayOfTheWeekOf(2023, (Month)12, 1), DayOfTheWeekOf(2024, january, 1));
  // Month 13 is February of 2024, and February 5 has index 31 + 4 = 35.
  DateTime late = At(2023, (Month)13, 5);  // February 5, 2024
  late.FixDayOfYear();
  EXPECT_EQ(late.dayInTheYear, 35);
  // 2000-02-29 is followed by March 1; 1900 has no February 29.
  EXPECT_EQ(At(2000, march, 1).ToSeconds() - At(2000, february, 28).ToSeconds(), 2 * 86400);
  // 2000 is divisible by 400 and has February 29, while 1900 is a century year that is not, so it
  // has none.
  EXPECT_EQ(At(1900, march, 1).ToSeconds() - At(1900, february, 28).ToSeconds(), 86400);
}

TEST(DateTimeFields, FixDayOfYearAndLocalTime) {
  DateTime dt = At(2024, december, 31);
  EXPECT_TRUE(dt.FixDayOfYear());
  // 2024 is a leap year, so December 31 has index 365.
  EXPECT_EQ(dt.dayInTheYear, 365);
  dt = At(2023, march, 1);
  dt.FixDayOfYear();
  // 31 + 28 = 59 for March 1 of the common year 2023.
  EXPECT_EQ(dt.dayInTheYear, 59);

  // Under the stopped clock, March 8, 2024 is index 31 + 29 + 7 = 67.
  FixedClock clock(2024, march, 8, 14, 5, 9);
  DateTime now = {};
  EXPECT_TRUE(now.GetLocalTime());
  EXPECT_EQ(Text(now), "2024-03-08 14:05:09");
  EXPECT_EQ(now.dayOfTheWeek, friday);
  EXPECT_EQ(now.dayInTheYear, 67);
}

// Reads the real clock, so only plausibility is checked: a year of at least 2020 and a weekday
// that agrees with the oracle.
TEST(DateTimeFields, SystemLocalTimeIsAPlausibleDate) {
  DateTime now = {};
  ASSERT_TRUE(now.GetLocalTime());
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_EQ(now.dayOfTheWeek, WeekdayFromDays(DaysFromCivil(now.year, now.month + 1, now.day)));
}

// Unlike At, FromSeconds fills the weekday and day of the year as well. PrintDateTime needs a
// weekday in range, so the print cases are sent through seconds.
static DateTime Broken(SecSince1970 seconds) {
  DateTime dt;
  dt.FromSeconds(seconds);
  return dt;
}

TEST(DateTimePrint, Forms) {
  const struct {
    DateTime dt;
    const char * text;
  } cases[] = {
      {Broken(At(2024, march, 8, 14, 5, 9).ToSeconds()), "Fri Mar  8  2:05:09 PM 2024"},
      {Broken(At(2024, march, 8, 12, 0, 0).ToSeconds()), "Fri Mar  8 12:00:00 PM 2024"},
      {Broken(At(2024, march, 8, 0, 0, 0).ToSeconds()), "Fri Mar  8 12:00:00 AM 2024"},
      {Broken(At(2024, december, 25, 11, 59, 59).ToSeconds()), "Wed Dec 25 11:59:59 AM 2024"},
      {Broken(At(5, january, 3, 23, 0, 0).ToSeconds()), "Mon Jan  3 11:00:00 PM 0005"},
      {At(0, january, 0), ""},
  };
  for (const auto & c : cases) {
    char buffer[DATE_TIME_STRING_SIZE];
    EXPECT_STREQ(PrintDateTime(c.dt, buffer, sizeof(buffer)), c.text);
  }
  DateTime badWeekday = Broken(0);
  badWeekday.dayOfTheWeek = (DayOfTheWeek)7;
  DateTime badMonth = Broken(0);
  badMonth.month = (Month)12;
  // The buffer starts with "x", so an empty result is seen to overwrite it.
  char buffer[DATE_TIME_STRING_SIZE] = "x";
  EXPECT_STREQ(PrintDateTime(badWeekday, buffer, sizeof(buffer)), "");
  EXPECT_STREQ(PrintDateTime(badMonth, buffer, sizeof(buffer)), "");
  char small[8];
  // An 8-byte buffer keeps 7 characters and the terminator, which gives "Thu Jan".
  EXPECT_STREQ(PrintDateTime(Broken(0), small, sizeof(small)), "Thu Jan");
}

TEST(DateTimePrint, InstantsAndStamps) {
  char buffer[DATE_TIME_STRING_SIZE];
  EXPECT_STREQ(PrintSecSince1970(0, buffer, sizeof(buffer)), "Thu Jan  1 12:00:00 AM 1970");
  EXPECT_STREQ(PrintSecSince1970(-1, buffer, sizeof(buffer)), "Wed Dec 31 11:59:59 PM 1969");
  // 32-bit stamps of 2^31 and above are widened as signed values.
  EXPECT_STREQ(PrintTimeStamp32(0xFFFFFFFFu, buffer, sizeof(buffer)), "Wed Dec 31 11:59:59 PM 1969");
  // 0x7FFFFFFF is 2147483647 seconds, the last second of signed 32-bit time.
  EXPECT_STREQ(PrintTimeStamp32(0x7FFFFFFFu, buffer, sizeof(buffer)), "Tue Jan 19  3:14:07 AM 2038");
}

TEST(DateTimePrint, Durations) {
  const struct {
    Time time;
    const char * text;
  } cases[] = {
      {0, "0:00"},       {59, "0:59"},        {59.9, "0:59"},
      {60, "1:00"},      {3725, "1:2:05"},    {3600, "1:0:00"},
      {86405, "1:0:05"}, {90061, "1:1:1:01"}, {86400 * 10 + 59, "10:0:59"},
  };
  for (const auto & c : cases) {
    char buffer[64];
    EXPECT_STREQ(PrintTime(c.time, buffer, sizeof(buffer)), c.text) << c.time;
  }
  char small[4];
  // A 4-byte buffer keeps "1:2".
  EXPECT_STREQ(PrintTime(3725, small, sizeof(small)), "1:2");
}

TEST(DateTimeCompare, UnsetEqualsAnything) {
  const struct {
    SecSince1970 a, b;
    int result;
  } cases[] = {{0, 5, 0}, {5, 0, 0}, {-1, 1, -1}, {1, -1, 1}, {7, 7, 0}, {1LL << 40, 1, 1}};
  for (const auto & c : cases) EXPECT_EQ(CompareSecSince1970(c.a, c.b), c.result) << c.a << " " << c.b;
  EXPECT_EQ(CompareTimeStamp32(0, 5), 0);
  // TimeStamp32 compares as unsigned, so 0x80000000 is above 1 even though it prints as a date in
  // 1901.
  EXPECT_EQ(CompareTimeStamp32(0x80000000u, 1), 1);  // unsigned
  EXPECT_EQ(CompareTimeStamp32(1, 0x80000000u), -1);
  EXPECT_EQ(CompareTimeStamp32(9, 9), 0);
}

struct DateTimeParseCase {
  const char * text;
  bool ok;
  // Compared with Text, so the expected string is zero-padded with a 1-based month.
  const char * fields;  // year-month-day hour:minute:second, month 1-based
};

TEST(DateTimeParse, Forms) {
  // The stopped clock makes relative words give the same dates on every run. Dates from weekday
  // names and words keep the clock's time of day.
  FixedClock clock(2026, may, 14, 10, 20, 30);  // a Thursday
  const DateTimeParseCase cases[] = {
      {"March 8 2024 10:30 pm", true, "2024-03-08 22:30:00"},
      {"8 Mar 2024 12:05 AM", true, "2024-03-08 00:05:00"},
      {"8 Mar 2024 12:05 pm", true, "2024-03-08 12:05:00"},
      {"12:05:09 pm 8 Mar 2024", true, "2024-03-08 12:05:09"},
      {"2024-03-08 14:05", true, "2024-03-08 14:05:00"},
      {"Fri Mar  8  2:05:09 PM 2024", true, "2024-03-08 14:05:09"},
      {"3/8/2024 5 9:15:30", true, "2024-03-08 09:15:30"},  // numbers after a date are ignored
      {"Thursday", true, "2026-05-21 10:20:30"},            // today's weekday: a week ahead
      {"monday", true, "2026-05-18 10:20:30"},
      {"Wed", true, "2026-05-20 10:20:30"},
      {"today", true, "2026-05-14 10:20:30"},
      {"Now", true, "2026-05-14 10:20:30"},
      {"tomorrow", true, "2026-05-15 10:20:30"},
      {"YESTERDAY", true, "2026-05-13 10:20:30"},
      {"", true, "0000-01-00 00:00:00"},
  };
  for (const auto & c : cases) {
    DateTime dt = {};
    EXPECT_EQ(ParseDateTime(dt, c.text), c.ok) << c.text;
    EXPECT_EQ(Text(dt), c.fields) << c.text;
    // The weekday is checked only when a day was set, which skips the empty case.
    if (dt.day) {
      EXPECT_EQ(dt.dayOfTheWeek, WeekdayFromDays(DaysFromCivil(dt.year, dt.month + 1, dt.day))) << c.text;
    }
  }
}

TEST(DateTimeParse, NothingFoundKeepsTheValue) {
  FixedClock clock(2026, may, 14);
  DateTime dt = {};
  // On a zero value nothing readable returns false.
  EXPECT_FALSE(ParseDateTime(dt, "garbage"));
  EXPECT_FALSE(ParseDateTime(dt, "2024-13-45 8"));  // a bad date; the later number is ignored
  dt = At(2024, march, 8, 1, 2, 3);
  // The same text on a value that already holds a date returns true and changes nothing, so the
  // result reports whether the value holds a date afterwards.
  EXPECT_TRUE(ParseDateTime(dt, "garbage"));  // it already held a date
  EXPECT_EQ(Text(dt), "2024-03-08 01:02:03");
  EXPECT_FALSE(ParseDateTime(dt, nullptr));
  EXPECT_EQ(Text(dt), "2024-03-08 01:02:03");
  dt.month = (Month)40;  // a day and a year but no month: the old month stays, however odd
  EXPECT_TRUE(ParseDateTime(dt, "8 2024"));
  // Month 40 is 3×12 + 4, so the weekday is computed for May three years on: 2024 + 3 = 2027.
  EXPECT_EQ(dt.dayOfTheWeek, DayOfTheWeekOf(2027, may, 8));
}

/* A field outside its range is refused, and the value keeps what it held; the writer refuses
   what the reader would not read back as the same value. */
TEST(DateTimeParse, FieldsOutsideTheirRangeAreRefusedByReaderAndWriter) {
  FixedClock clock(2026, may, 14);
  for (const char * text :
       {"12 / 78594790859,19:20 25 / January", "8 Mar 2024 24:00", "8 Mar 2024 10:60", "8 Mar 2024 10:30:60",
        "8 Mar 2024 -1:30", "8 Mar 99999999999", "8 Mar 2024 9999999999:00"}) {
    // The start value already holds a date, yet an out-of-range field still returns false, unlike
    // "garbage", and the fields stay as they were.
    DateTime dt = At(2024, june, 1, 1, 2, 3);
    EXPECT_FALSE(ParseDateTime(dt, text)) << text;
    EXPECT_EQ(Text(dt), "2024-06-01 01:02:03") << text;
  }
  DateTime dt = {};
  // The reader accepts year INT_MAX, which the writer's four-digit form does not limit.
  EXPECT_TRUE(ParseDateTime(dt, "8 Mar 2147483647 23:59:59"));
  EXPECT_EQ(Text(dt), "2147483647-03-08 23:59:59");

  // The writer gives empty text for year -1, day 0 or 32, hour -1 or 24, and minute or second 60.
  const DateTime refused[] = {
      At(-1, march, 8),       At(2024, march, 0, 1),     At(2024, march, 32),         At(2024, march, 8, 24),
      At(2024, march, 8, -1), At(2024, march, 8, 1, 60), At(2024, march, 8, 1, 1, 60)};
  for (const DateTime & value : refused) {
    char buffer[DATE_TIME_STRING_SIZE];
    EXPECT_STREQ(PrintDateTime(value, buffer, sizeof(buffer)), "") << Text(value);
  }
  char buffer[DATE_TIME_STRING_SIZE];
  DateTime yearZero = At(0, march, 8, 13);
  // At leaves the weekday zero, so it is set to the date's own before year 0 can print as "0000".
  yearZero.dayOfTheWeek = (DayOfTheWeek)DayOfTheWeekOf(0, march, 8);
  EXPECT_STREQ(PrintDateTime(yearZero, buffer, sizeof(buffer)), "Wed Mar  8  1:00:00 PM 0000");
}

TEST(DateTimeParse, PrintedTextsReadBack) {
  // The step is 13 days 7 h 11 min 17 s, 1,149,077 seconds, so about 3,480 texts up to around 2096
  // vary in every field. Each must read back with the same fields and weekday.
  for (SecSince1970 s = 0; s < 4000000000LL; s += 86400LL * 13 + 3600 * 7 + 60 * 11 + 17) {
    DateTime dt = Broken(s);
    char buffer[DATE_TIME_STRING_SIZE];
    DateTime back = {};
    ASSERT_TRUE(ParseDateTime(back, PrintDateTime(dt, buffer, sizeof(buffer)))) << buffer;
    ASSERT_EQ(Text(back), Text(dt)) << buffer;
    ASSERT_EQ(back.dayOfTheWeek, dt.dayOfTheWeek) << buffer;
  }
}

/* Every year 1-9999 reads back as itself: a four-digit year of 31 or less ("0009") is the year,
   not the day. */
TEST(DateTimeParse, EveryYearReadsBackAsItself) {
  // Year 9 prints as "0009" and must not be taken for the day of the month.
  FixedClock clock(2026, may, 14);
  const struct {
    int year;
    const char * text;
  } cases[] = {
      {1, "Fri Sep  7  9:05:03 AM 0001"},    {9, "Mon Sep  7  9:05:03 AM 0009"},
      {43, "Mon Sep  7  9:05:03 AM 0043"},   {999, "Sat Sep  7  9:05:03 AM 0999"},
      {1000, "Sun Sep  7  9:05:03 AM 1000"}, {2026, "Mon Sep  7  9:05:03 AM 2026"},
      {9999, "Tue Sep  7  9:05:03 AM 9999"},
  };
  for (const auto & c : cases) {
    // Broken gives each year its own weekday, so the expected texts begin with different day
    // names.
    const DateTime dt = Broken(At(c.year, september, 7, 9, 5, 3).ToSeconds());
    char buffer[DATE_TIME_STRING_SIZE];
    EXPECT_STREQ(PrintDateTime(dt, buffer, sizeof(buffer)), c.text);
    DateTime back = {};
    ASSERT_TRUE(ParseDateTime(back, c.text)) << c.text;
    EXPECT_EQ(Text(back), Text(dt)) << c.text;
    EXPECT_EQ(back.dayOfTheWeek, dt.dayOfTheWeek) << c.text;
  }
}

/* Central European rules: UTC+1, daylight time from the last Sunday of March at 2:00 to the last
   Sunday of October at 3:00. */
static const TimeZoneRules centralEurope = {-60, 0, -60, {10, 0, 5, 3, 0}, {3, 0, 5, 2, 0}};
/* Eastern Australian rules: UTC+10, daylight time from the first Sunday of October at 2:00 to the
   first Sunday of April at 3:00. */
static const TimeZoneRules easternAustralia = {-600, 0, -60, {4, 0, 1, 3, 0}, {10, 0, 1, 2, 0}};
/* A zone without daylight time, UTC-5. */
static const TimeZoneRules noDaylight = {300, 0, -60, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};

class DateTimeZone : public ::testing::Test {
 protected:
  // The rules are global state, so each test restores the system zone for the tests that follow.
  void TearDown() override { SetTimeZoneRules(nullptr); }
};

struct ZoneCase {
  DateTime local;
  DateTime universal;
};

// bothWays is false when the universal time would not map back to the same local text, as with
// broken rules.
static void ExpectZone(const TimeZoneRules & rules, const ZoneCase & c, bool bothWays = true) {
  SetTimeZoneRules(&rules);
  EXPECT_EQ(Text(Broken(LocalToUniversal(c.local.ToSeconds()))), Text(c.universal)) << "local " << Text(c.local);
  if (bothWays) {
    EXPECT_EQ(Text(Broken(UniversalToLocal(c.universal.ToSeconds()))), Text(c.local))
        << "universal " << Text(c.universal);
  }
}

// The bias of -60 minutes puts winter at UTC+1 and summer at UTC+2. Universal time is local time
// plus the bias.
TEST_F(DateTimeZone, NorthernRulesInBothHalvesOfTheYear) {
  const ZoneCase cases[] = {
      {At(2024, january, 15, 12), At(2024, january, 15, 11)},
      {At(2024, july, 15, 12), At(2024, july, 15, 10)},
      {At(2024, january, 1, 0, 30), At(2023, december, 31, 23, 30)},
      // 2024: daylight time from March 31 01:00 UTC to October 27 01:00 UTC.
      {At(2024, march, 31, 1, 59, 59), At(2024, march, 31, 0, 59, 59)},
      {At(2024, march, 31, 3, 0, 0), At(2024, march, 31, 1, 0, 0)},
      {At(2024, october, 27, 2, 59, 59), At(2024, october, 27, 0, 59, 59)},
      {At(2024, october, 27, 3, 0, 0), At(2024, october, 27, 2, 0, 0)},
      // 2023: the last Sundays are March 26 and October 29.
      {At(2023, march, 26, 3, 0, 0), At(2023, march, 26, 1, 0, 0)},
      {At(2023, october, 29, 3, 0, 0), At(2023, october, 29, 2, 0, 0)},
      {At(1995, june, 1, 12), At(1995, june, 1, 10)},
  };
  for (const auto & c : cases) ExpectZone(centralEurope, c);
}

TEST_F(DateTimeZone, RepeatedHourOfTheChangeBack) {
  // Both 00:30 and 01:30 UTC show 02:30 local, so only local-to-universal can be asked for one
  // reading.
  SetTimeZoneRules(&centralEurope);
  // 02:30 on October 27, 2024 happens twice; local time is read as daylight time before 03:00.
  EXPECT_EQ(Text(Broken(LocalToUniversal(At(2024, october, 27, 2, 30).ToSeconds()))), "2024-10-27 00:30:00");
  EXPECT_EQ(Text(Broken(UniversalToLocal(At(2024, october, 27, 0, 30).ToSeconds()))), "2024-10-27 02:30:00");
  EXPECT_EQ(Text(Broken(UniversalToLocal(At(2024, october, 27, 1, 30).ToSeconds()))), "2024-10-27 02:30:00");
}

// Southern summer spans the new year: January is daylight time at UTC+11, so 12:00 is 01:00 UTC,
// while July is standard time at UTC+10.
TEST_F(DateTimeZone, SouthernRulesSpanTheTurnOfTheYear) {
  const ZoneCase cases[] = {
      {At(2024, january, 15, 12), At(2024, january, 15, 1)},
      {At(2024, july, 15, 12), At(2024, july, 15, 2)},
      {At(2024, december, 31, 23), At(2024, december, 31, 12)},
      // 2024: daylight time ends April 7 03:00 local and starts October 6 02:00 local.
      {At(2024, april, 7, 3, 0), At(2024, april, 6, 17, 0)},
      {At(2024, october, 6, 3, 0), At(2024, october, 5, 16, 0)},
  };
  for (const auto & c : cases) ExpectZone(easternAustralia, c);
}

TEST_F(DateTimeZone, ZoneWithoutDaylightTimeAndBrokenRules) {
  // A bias of 300 is UTC-5, so 12:00 local is 17:00 UTC.
  ExpectZone(noDaylight, {At(2024, july, 15, 12), At(2024, july, 15, 17)});
  TimeZoneRules broken = centralEurope;
  broken.daylightDate.day = 6;  // no sixth week: only the bias applies
  // Only the -60 bias applies, giving 11:00 instead of summer's 10:00.
  ExpectZone(broken, {At(2024, july, 15, 12), At(2024, july, 15, 11)}, false);
}

TEST_F(DateTimeZone, DateTimePropertiesUseTheRulesOfTheirDate) {
  SetTimeZoneRules(&centralEurope);
  for (const DateTime & local : {At(2024, january, 15, 12), At(2024, july, 15, 12)}) {
    // GetGlobal returns universal fields with the weekday and day of the year filled in. January
    // 15 and July 15, 2024 are Mondays, and the offsets of 1 or 2 hours stay within the day.
    const DateTime universal = local.GetGlobal();
    const int offset = local.month == july ? 2 : 1;
    EXPECT_EQ(Text(universal), Text(At(2024, local.month, 15, 12 - offset))) << Text(local);
    EXPECT_EQ(universal.dayOfTheWeek, monday);
    // In leap 2024, July 15 is 31+29+31+30+31+30 = 182 plus 14, which is 196.
    EXPECT_EQ(universal.dayInTheYear, local.month == july ? 196 : 14);
    EXPECT_EQ(Text(universal.GetLocal()), Text(local));

    DateTime stored = {};
    // SetGlobal takes a universal time and leaves the local fields in the value. SetLocal does the
    // reverse.
    stored.SetGlobal(universal);
    EXPECT_EQ(Text(stored), Text(local));
    stored.SetLocal(local);
    EXPECT_EQ(Text(stored), Text(universal));
  }
}

#ifdef _WIN32
// The year stays zero, as a yearly transition is not tied to one year. The fields map one to one
// onto TimeZoneTransition.
static SYSTEMTIME SystemTimeOf(const TimeZoneTransition & t) {
  SYSTEMTIME st = {};
  st.wMonth = (WORD)t.month;
  st.wDayOfWeek = (WORD)t.dayOfWeek;
  st.wDay = (WORD)t.day;
  st.wHour = (WORD)t.hour;
  st.wMinute = (WORD)t.minute;
  return st;
}

static SYSTEMTIME SystemTimeOf(const DateTime & dt) {
  SYSTEMTIME st = {};
  st.wYear = (WORD)dt.year;
  // SYSTEMTIME months are 1-based.
  st.wMonth = (WORD)(dt.month + 1);
  st.wDay = (WORD)dt.day;
  st.wHour = (WORD)dt.hour;
  st.wMinute = (WORD)dt.minute;
  st.wSecond = (WORD)dt.second;
  return st;
}

static DateTime DateTimeOf(const SYSTEMTIME & st) {
  return At(st.wYear, (Month)(st.wMonth - 1), st.wDay, st.wHour, st.wMinute, st.wSecond);
}

/* The operating system's conversions under the same rules are the oracle. Times within two hours
   of a change are left out: which reading an hour that is skipped or repeated gets is not part of
   the contract. */
static void ExpectLikeTheSystem(const TimeZoneRules & rules) {
  TIME_ZONE_INFORMATION zone = {};
  // The rules' fields map directly onto TIME_ZONE_INFORMATION, so both sides convert under the
  // same zone.
  zone.Bias = rules.bias;
  zone.StandardBias = rules.standardBias;
  zone.DaylightBias = rules.daylightBias;
  zone.StandardDate = SystemTimeOf(rules.standardDate);
  zone.DaylightDate = SystemTimeOf(rules.daylightDate);
  SetTimeZoneRules(&rules);
  for (SecSince1970 s = At(2023, january, 1).ToSeconds(); s < At(2026, january, 1).ToSeconds();
       s += 3600 * 7 + 13 * 60 + 7) {
    const SecSince1970 mine = UniversalToLocal(s);
    SYSTEMTIME universal = SystemTimeOf(Broken(s)), local;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &universal, &local));
    const SecSince1970 theirs = DateTimeOf(local).ToSeconds();
    // The offset two hours before differs from the one two hours after exactly when a change falls
    // in between.
    const bool nearChange = UniversalToLocal(s - 7200) - (s - 7200) != UniversalToLocal(s + 7200) - (s + 7200);
    if (!nearChange) {
      ASSERT_EQ(Text(Broken(mine)), Text(Broken(theirs))) << "universal " << Text(Broken(s));
      SYSTEMTIME back;
      SYSTEMTIME localTime = SystemTimeOf(Broken(mine));
      ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&zone, &localTime, &back));
      // The reverse is checked on the code's own local time, so both conversions agree with the
      // system.
      ASSERT_EQ(Text(Broken(LocalToUniversal(mine))), Text(DateTimeOf(back))) << "local " << Text(Broken(mine));
    }
  }
}

TEST_F(DateTimeZone, AgreesWithTheSystemUnderTheSameRules) {
  ExpectLikeTheSystem(centralEurope);
  ExpectLikeTheSystem(easternAustralia);
  ExpectLikeTheSystem(noDaylight);
}

TEST_F(DateTimeZone, SystemZoneAgreesWithTheSystem) {
  // Null rules mean the system zone, which SystemTimeToTzSpecificLocalTime also uses when given a
  // null zone.
  SetTimeZoneRules(nullptr);
  for (const DateTime & dt : {At(2024, january, 15, 12), At(2024, july, 15, 12)}) {
    SYSTEMTIME universal = SystemTimeOf(dt), local;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local));
    EXPECT_EQ(Text(Broken(UniversalToLocal(dt.ToSeconds()))), Text(DateTimeOf(local)));
  }
}
#endif

class DateTimeRegistration : public RegistryFixture {};

TEST_F(DateTimeRegistration, TypesAndTheirMethods) {
  using namespace zovra::com;
  ASSERT_TRUE(StartRuntime(app));
  const struct {
    const char * name;
    ClassType type;
  } types[] = {{"zovra::sys::Time", unitClass},         {"zovra::sys::Seconds", unitClass},
               {"zovra::sys::SecSince1970", unitClass}, {"zovra::sys::TimeStamp32", unitClass},
               {"zovra::sys::TimeStamp", unitClass},    {"zovra::sys::DayOfTheWeek", enumClass},
               {"zovra::sys::DateTime", structClass}};
  for (const auto & t : types) {
    Class * c = eSystem_FindClass(app, t.name);
    ASSERT_NE(c, nullptr) << t.name;
    EXPECT_EQ(c->type, t.type) << t.name;
  }
  EXPECT_NE(eSystem_FindDefine(app, "zovra::sys::EPOCH_YEAR"), nullptr);

  char buffer[MAX_F_STRING];
  Class * time = eSystem_FindClass(app, "zovra::sys::Time");
  Class * secondsClass = eSystem_FindClass(app, "zovra::sys::Seconds");
  Time duration = 3725;
  // Time and Seconds both print durations, the same way PrintTime does.
  EXPECT_STREQ(CallOnGetString(time, &duration, buffer, nullptr, nullptr), "1:2:05");
  EXPECT_STREQ(CallOnGetString(secondsClass, &duration, buffer, nullptr, nullptr), "1:2:05");

  Class * since1970 = eSystem_FindClass(app, "zovra::sys::SecSince1970");
  Class * stamp = eSystem_FindClass(app, "zovra::sys::TimeStamp");
  SecSince1970 zero = 0, five = 5, four = 4;
  // The unset zero equals anything through OnCompare as well.
  EXPECT_EQ(CallOnCompare(since1970, &zero, &five), 0);
  EXPECT_EQ(CallOnCompare(since1970, &four, &five), -1);
  EXPECT_EQ(CallOnCompare(stamp, &five, &four), 1);
  EXPECT_STREQ(CallOnGetString(since1970, &zero, buffer, nullptr, nullptr), "Thu Jan  1 12:00:00 AM 1970");
  EXPECT_STREQ(CallOnGetString(stamp, &zero, buffer, nullptr, nullptr), "Thu Jan  1 12:00:00 AM 1970");

  Class * stamp32 = eSystem_FindClass(app, "zovra::sys::TimeStamp32");
  TimeStamp32 high = 0x80000000u, one = 1;
  EXPECT_EQ(CallOnCompare(stamp32, &high, &one), 1);
  // The comparison is unsigned, but the text widens 0x80000000 as signed, -2147483648 seconds,
  // into 1901.
  EXPECT_STREQ(CallOnGetString(stamp32, &high, buffer, nullptr, nullptr), "Fri Dec 13  8:45:52 PM 1901");

  Class * dtClass = eSystem_FindClass(app, "zovra::sys::DateTime");
  // Registry size and offset must match the native layout, because the registry's methods and the
  // fuzz test read the struct as raw bytes.
  EXPECT_EQ(dtClass->structSize, (int)sizeof(DateTime));
  unsigned int offset = 0;
  ASSERT_NE(eClass_FindDataMemberAndOffset(dtClass, "dayInTheYear", &offset, app, nullptr, nullptr), nullptr);
  EXPECT_EQ(offset, offsetof(DateTime, dayInTheYear));
  DateTime dt = {};
  EXPECT_TRUE(CallOnGetDataFromString(dtClass, &dt, "8 Mar 2024 2:05:09 pm"));
  EXPECT_STREQ(CallOnGetString(dtClass, &dt, buffer, nullptr, nullptr), "Fri Mar  8  2:05:09 PM 2024");

  Property * seconds = eClass_FindProperty(dtClass, "zovra::sys::SecSince1970", app);
  ASSERT_NE(seconds, nullptr);
  // The property's Get and Set are called through casts to their native signatures. Getting gives
  // the count of the fields just read, and setting -1 rewrites the fields.
  EXPECT_EQ(((SecSince1970(*)(DateTime *))seconds->Get)(&dt), At(2024, march, 8, 14, 5, 9).ToSeconds());
  ((void (*)(DateTime *, SecSince1970))seconds->Set)(&dt, -1);
  EXPECT_EQ(Text(dt), "1969-12-31 23:59:59");

  SetTimeZoneRules(&centralEurope);
  Property * global = eClass_FindProperty(since1970, "global", app);
  ASSERT_NE(global, nullptr);
  const SecSince1970 summerNoon = At(2024, july, 15, 12).ToSeconds();
  // Under the installed rules the "global" property maps a summer local count to universal by
  // subtracting 7200.
  EXPECT_EQ(((SecSince1970(*)(SecSince1970))global->Get)(summerNoon), summerNoon - 7200);
  // This fixture has no teardown that resets the zone, so the test restores it itself.
  SetTimeZoneRules(nullptr);
  EXPECT_NE(eClass_FindMethod(dtClass, "GetLocalTime", app), nullptr);
}
