/* Tests of calendar dates: the calendar arithmetic against an independent calendar, the printed
 * form, the typed forms a date is parsed from (under a stopped clock), the translation and
 * character-class hooks, and the registered Month and Date types.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "object/types/dataTypes.h"
#include "system/date.h"
#include "system/dateTime.h"
#include "tests/common/runtimeModules.h"
#include "tests/object/registryFixture.h"
#include "tests/system/calendarOracle.h"
#include "tests/system/fixedClock.h"

using namespace zovra::sys;
using calendar_oracle::DaysFromCivil;
using calendar_oracle::WeekdayFromDays;

// DaysBeforeYear is expected to count days from 1970-01-01 to January 1 of the year, with negative
// results before 1970. A year is leap exactly when the oracle gives it 366 days.
TEST(DateCalendar, DaysBeforeYearAndWeekdaysMatchTheGregorianCalendar) {
  for (int year = -800; year <= 3000; year++) {
    ASSERT_EQ(DaysBeforeYear(year), DaysFromCivil(year, 1, 1)) << year;
    const bool leap = DaysFromCivil(year + 1, 1, 1) - DaysFromCivil(year, 1, 1) == 366;
    ASSERT_EQ(IsLeapYear(year), leap) << year;
  }
  // Month values run from 0 (january), while the oracle takes months 1 to 12, so each month is
  // passed as month + 1. DaysInMonth sets the last day tried in each month.
  for (int year = 1890; year <= 2110; year++)
    for (int month = 0; month < 12; month++)
      for (int day = 1; day <= DaysInMonth(year, (Month)month); day++)
        ASSERT_EQ(DayOfTheWeekOf(year, (Month)month, day), WeekdayFromDays(DaysFromCivil(year, month + 1, day)))
            << year << "-" << month + 1 << "-" << day;
}

TEST(DateCalendar, KnownDaysAndMonthLengths) {
  // Weekdays are numbered from 0 for Sunday, the same as the oracle.
  EXPECT_EQ(DayOfTheWeekOf(1970, january, 1), 4);    // Thursday
  EXPECT_EQ(DayOfTheWeekOf(2024, march, 8), 5);      // Friday
  EXPECT_EQ(DayOfTheWeekOf(2000, february, 29), 2);  // Tuesday
  EXPECT_EQ(DaysInMonth(2024, february), 29);
  EXPECT_EQ(DaysInMonth(1900, february), 28);
  EXPECT_EQ(DaysInMonth(2000, february), 29);
  EXPECT_EQ(DaysInMonth(2023, april), 30);
  Date date = {2024, march, 8};
  EXPECT_EQ(date.GetDayOfTheWeek(), friday);
}

// A day below 10 prints padded with a space to two characters. Any date with no year, no day, a
// month outside 0-11, or a value the reader would not parse back prints as an empty string.
TEST(DatePrint, Forms) {
  const struct {
    Date date;
    const char * text;
  } cases[] = {
      {{2024, march, 8}, "Friday, March  8, 2024"},
      {{2024, december, 25}, "Wednesday, December 25, 2024"},
      {{1969, december, 31}, "Wednesday, December 31, 1969"},
      {{0, march, 8}, ""},     // no year: no date
      {{2024, march, 0}, ""},  // no day: no date
      {{2024, (Month)12, 1}, ""},
      {{2024, (Month)-1, 1}, ""},
      /* What the reader would not read back as this date. */
      {{-1, march, 8}, ""},
      {{2023, february, 29}, ""},
      {{2024, march, 32}, ""},
      {{999999999, march, 8}, "Monday, March  8, 999999999"},
      {{1000000000, march, 8}, ""},
  };
  for (const auto & c : cases) {
    char buffer[DATE_STRING_SIZE];
    // The buffer is filled with 'x' first, so an output with no terminator, or one written only in
    // part, fails the comparison.
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_STREQ(PrintDate(c.date, buffer, sizeof(buffer)), c.text);
  }
}

/* Every year 1-9999 prints with four digits and reads back as itself: a shorter year text would
   be taken as a two-digit year of this century. */
TEST(DatePrint, EveryYearReadsBackAsItself) {
  // The fixed clock in 2026 makes the parser resolve two-digit years near that year. A year padded
  // to four digits therefore reads back as itself instead of being widened.
  FixedClock clock(2026, may, 14);
  const struct {
    int year;
    const char * text;
  } cases[] = {
      {1, "Friday, September  7, 0001"},     {9, "Monday, September  7, 0009"},    {43, "Monday, September  7, 0043"},
      {999, "Saturday, September  7, 0999"}, {1000, "Sunday, September  7, 1000"}, {2026, "Monday, September  7, 2026"},
      {9999, "Tuesday, September  7, 9999"},
  };
  for (const auto & c : cases) {
    char buffer[DATE_STRING_SIZE];
    EXPECT_STREQ(PrintDate({c.year, september, 7}, buffer, sizeof(buffer)), c.text);
    Date back = {};
    ASSERT_TRUE(ParseDate(back, c.text)) << c.text;
    EXPECT_EQ(back.year, c.year) << c.text;
    EXPECT_EQ(back.month, september) << c.text;
    EXPECT_EQ(back.day, 7) << c.text;
  }
}

TEST(DatePrint, CutToTheBufferAndNullBuffer) {
  char small[10];
  // The 10-byte buffer holds nine characters and a terminator, so the text is cut at "Friday, M".
  // With a null buffer, PrintDate returns null.
  EXPECT_STREQ(PrintDate({2024, march, 8}, small, sizeof(small)), "Friday, M");
  EXPECT_EQ(PrintDate({2024, march, 8}, nullptr, 0), nullptr);
}

struct ParseCase {
  const char * text;
  bool ok;
  Date date;
};

static void ExpectParses(const ParseCase & c) {
  // Every case starts from year 1. On failure ExpectParses checks only that the year is still 1.
  Date date = {1, july, 1};
  const bool ok = ParseDate(date, c.text);
  EXPECT_EQ(ok, c.ok) << c.text;
  if (!c.ok) {
    EXPECT_EQ(date.year, 1) << c.text << ": unchanged on failure";
    return;
  }
  EXPECT_EQ(date.year, c.date.year) << c.text;
  EXPECT_EQ(date.month, c.date.month) << c.text;
  EXPECT_EQ(date.day, c.date.day) << c.text;
}

TEST(DateParse, WrittenForms) {
  // The missing years in "Mar 8" and "3/8" come from the fixed clock, 2026. Two-digit years land
  // within 50 years of 2026: 75 gives 2075, 49 years ahead, while 76, 50 years ahead, gives 1976.
  // The empty string is expected to succeed with the year 0, january and day 0.
  FixedClock clock(2026, may, 14, 10, 20, 30);
  const ParseCase cases[] = {
      {"2024-03-08", true, {2024, march, 8}},
      {"03/08/2024", true, {2024, march, 8}},
      {"March 8, 2024", true, {2024, march, 8}},
      {"8 March 2024", true, {2024, march, 8}},
      {"8 MARCH 2024", true, {2024, march, 8}},
      {"2024 march 8", true, {2024, march, 8}},
      {"8/3/2024", true, {2024, august, 3}},   // month first wins
      {"13/3/2024", true, {2024, march, 13}},  // only the day-first reading fits
      {"2024/13/3", true, {2024, march, 13}},  // year, day, month
      {"Mar 8", true, {2026, march, 8}},
      {"3/8", true, {2026, march, 8}},
      {"20/8", true, {2026, august, 20}},
      {"24-2-29", true, {2024, february, 29}},
      {"23-2-29", false, {}},
      {"31/12/99", true, {1999, december, 31}},
      {"75-1-1", true, {2075, january, 1}},
      {"76-1-1", true, {1976, january, 1}},
      {"8 March 08", true, {2008, march, 8}},    // two-digit year after a month name
      {"08 March 24", true, {2008, march, 24}},  // a zero-padded first number is the year
      {"2024-02-30", false, {}},
      {"2023-02-29", false, {}},
      {"2024-04-31", false, {}},
      {"13/13/2024", false, {}},
      {"March 0", false, {}},  // a day of 0 with a month name is refused
      {"March 2024 0", false, {}},
      {"March", false, {}},
      {"8", false, {}},
      {"hello world", false, {}},
      {"1/2/000", false, {}},  // a year of 0 is no date
      {"March 8, 999999999", true, {999999999, march, 8}},
      {"March 8, 1234567890", false, {}},  // beyond the numbers a date holds, not cut
      {"", true, {0, january, 0}},
  };
  for (const auto & c : cases) ExpectParses(c);
}

TEST(DateParse, RelativeWords) {
  // The clock sits one second before midnight, and the relative words are matched without regard
  // to case.
  FixedClock clock(2026, may, 14, 23, 59, 59);
  const ParseCase cases[] = {
      {"today", true, {2026, may, 14}},
      {"NOW", true, {2026, may, 14}},
      {"Tomorrow", true, {2026, may, 15}},
      {"yesterday", true, {2026, may, 13}},
  };
  for (const auto & c : cases) ExpectParses(c);
}

TEST(DateParse, YesterdayOnNewYearsDayAndTomorrowOnNewYearsEve) {
  {
    // Yesterday is taken from January 1, so the parsed date must move back a year.
    FixedClock clock(2026, january, 1, 0, 0, 0);
    ExpectParses({"YESTERDAY", true, {2025, december, 31}});
  }
  {
    FixedClock clock(2024, december, 31, 12, 0, 0);
    ExpectParses({"tomorrow", true, {2025, january, 1}});
  }
}

TEST(DateParse, TwoDigitYearsFollowTheCurrentYear) {
  // At 2080, 99 gives 2099, which is 19 years ahead. 20 would be 2020, 60 years back, so it moves
  // forward to 2120. 30 gives 2030, exactly 50 years back.
  FixedClock clock(2080, june, 1);
  ExpectParses({"31/12/99", true, {2099, december, 31}});
  ExpectParses({"20-1-1", true, {2120, january, 1}});  // 2020 lies 60 years back
  ExpectParses({"30-1-1", true, {2030, january, 1}});  // 50 years back still counts
}

/* A one-character first number is a month or a day, never the year: the short year at the end is
   widened as after a month name. Two characters or more still start with the year. */
TEST(DateParse, ShortYearsAfterNumbers) {
  // With the clock at 2019, 68 gives 2068, 49 years ahead, while 69 would be 2069, 50 years ahead,
  // so it gives 1969.
  FixedClock clock(2019, march, 14);
  const ParseCase cases[] = {
      {"1/2/20", true, {2020, january, 2}},
      {"1/2/70", true, {1970, january, 2}},
      {"2 January 20", true, {2020, january, 2}},
      {"8 March 20", true, {2020, march, 8}},
      {"8/3/20", true, {2020, august, 3}},
      {"9/30/19", true, {2019, september, 30}},
      {"5-12-68", true, {2068, may, 12}},  // 49 years ahead
      {"5-12-69", true, {1969, may, 12}},  // 50 years ahead goes back a century
      {"9/13/20", true, {2020, september, 13}},
      {"13/9/20", true, {2013, september, 20}},  // two characters: the year first
      {"09/3/20", true, {2009, march, 20}},
      {"20-1-2", true, {2020, january, 2}},
      {"1/2/2020", true, {2020, january, 2}},
      {"1/2/020", true, {20, january, 2}},  // three characters are no short year
      {"2/29/20", true, {2020, february, 29}},
      {"2/29/21", false, {}},
      {"1/32/20", false, {}},
      {"0/2/20", false, {}},
      {"1/2/00", true, {2000, january, 2}},
  };
  for (const auto & c : cases) ExpectParses(c);
}

TEST(DateParse, NullFails) {
  // A null text fails, and the date passed in is not changed.
  Date date = {2024, march, 8};
  EXPECT_FALSE(ParseDate(date, nullptr));
  EXPECT_EQ(date.day, 8);
}

TEST(DateMonth, ParseNames) {
  const struct {
    const char * text;
    bool ok;
    Month month;
  } cases[] = {
      {"sep", true, september}, {"SEPTEMBER", true, september}, {"may", true, may},
      {"Sept", false, january}, {"", false, january},           {"13", false, january},
  };
  // The failing cases expect january, which is also the starting value, so these cases also check
  // that a failure leaves month unchanged.
  for (const auto & c : cases) {
    Month month = january;
    EXPECT_EQ(ParseMonth(month, c.text), c.ok) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
  }
  Month month = march;
  EXPECT_FALSE(ParseMonth(month, nullptr));
  EXPECT_EQ(MonthText(december), std::string("December"));
  // A month outside 0-11 has no text, so MonthText returns null.
  EXPECT_EQ(MonthText((Month)12), nullptr);
}

/* A small catalogue standing in for the translations. */
static const char * FrenchText(const char * text, const char * textAndContext) {
  static const struct {
    const char * key;
    const char * translation;
  } catalogue[] = {
      {"March", "Mars"},
      {"February", "f\xC3\xA9vrier"},
      {"Friday", "Vendredi"},
      {"LongMonthNames\x04May", "Mai"},
      {"ShortMonthNames\x04May", "Mai."},
      {"tomorrow", "demain"},
  };
  // Lookups with a context use textAndContext, which is the context name, the byte 0x04 and the
  // text. Without a context the plain text is the key, and a key not in the catalogue returns the
  // text unchanged.
  const char * key = textAndContext ? textAndContext : text;
  for (const auto & entry : catalogue)
    if (!strcmp(entry.key, key)) return entry.translation;
  return text;
}

static zovra::sys::DateCharKind LatinLetters(zovra::com::unichar ch) {
  // Code points from 0xC0 to 0xFF, except two, count as letters, together with ASCII letters.
  // Digits are digits, and everything else is other.
  if (ch >= 0xC0 && ch <= 0xFF && ch != 0xD7 && ch != 0xF7) return DateCharKind::letter;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return DateCharKind::letter;
  if (ch >= '0' && ch <= '9') return DateCharKind::digit;
  return DateCharKind::other;
}

class DateTranslated : public ::testing::Test {
 protected:
  void SetUp() override {
    // The translator is installed before the module instances are created, so the local name
    // tables are built from its translations. TearDown destroys them before clearing both hooks,
    // so later tests get English names.
    SetDateTextTranslator(FrenchText);
    CreateDateModuleInstances();
  }
  void TearDown() override {
    DestroyDateModuleInstances();
    SetDateTextTranslator(nullptr);
    SetDateCharClassifier(nullptr);
  }
};

TEST_F(DateTranslated, LocalNamesPrintAndParse) {
  // The month tables look names up by context, which is why May gets different long and short
  // translations.
  EXPECT_STREQ(localMonthNames[may], "Mai");
  EXPECT_STREQ(localShortMonthNames[may], "Mai.");
  EXPECT_STREQ(localMonthNames[june], "June");  // no translation: English
  char buffer[DATE_STRING_SIZE];
  EXPECT_STREQ(PrintDate({2024, march, 8}, buffer, sizeof(buffer)), "Vendredi, Mars  8, 2024");

  FixedClock clock(2026, may, 14);
  // The lowercase "mars" parses, so translated names are matched without regard to case.
  ExpectParses({"8 mars 2024", true, {2024, march, 8}});
  ExpectParses({"8 March 2024", true, {2024, march, 8}});  // English still understood
  ExpectParses({"Demain", true, {2026, may, 15}});
}

TEST_F(DateTranslated, WordsBeyondAsciiNeedTheCharacterClasses) {
  FixedClock clock(2026, may, 14);
  // Without the Unicode classes the accented letter splits the word and no month is named.
  ExpectParses({"8 f\xC3\xA9vrier 2024", false, {}});
  SetDateCharClassifier(LatinLetters);
  ExpectParses({"8 f\xC3\xA9vrier 2024", true, {2024, february, 8}});
}

TEST_F(DateTranslated, DestroyFallsBackToEnglish) {
  // Destroying the instances inside the test brings back the English names; TearDown's second
  // destroy follows it.
  DestroyDateModuleInstances();
  EXPECT_STREQ(localMonthNames[march], "March");
  EXPECT_STREQ(localWeekDayNames[friday], "Friday");
}

class DateRegistration : public RegistryFixture {};

TEST_F(DateRegistration, MonthAndDateTypes) {
  using namespace zovra::com;
  // StartRuntime is what registers the Month and Date types looked up below.
  ASSERT_TRUE(StartRuntime(app));
  Class * monthClass = eSystem_FindClass(app, "zovra::sys::Month");
  Class * dateClass = eSystem_FindClass(app, "zovra::sys::Date");
  ASSERT_NE(monthClass, nullptr);
  ASSERT_NE(dateClass, nullptr);
  EXPECT_EQ(monthClass->type, enumClass);
  EXPECT_EQ(dateClass->type, structClass);
  EXPECT_EQ(dateClass->structSize, (int)sizeof(Date));

  // The offset starts at 99, so the check also shows that the call wrote it.
  unsigned int offset = 99;
  ASSERT_NE(eClass_FindDataMemberAndOffset(dateClass, "day", &offset, app, nullptr, nullptr), nullptr);
  EXPECT_EQ(offset, offsetof(Date, day));

  int month = march;
  bool needClass = true;
  char buffer[MAX_F_STRING];
  EXPECT_STREQ(CallOnGetString(monthClass, &month, buffer, nullptr, nullptr), "March");
  // A non-null needClass gives the name in lowercase.
  EXPECT_STREQ(CallOnGetString(monthClass, &month, buffer, nullptr, &needClass), "march");
  month = 12;
  // The month value 12 lies outside january to december, so no string is returned.
  EXPECT_EQ(CallOnGetString(monthClass, &month, buffer, nullptr, nullptr), nullptr);
  EXPECT_TRUE(CallOnGetDataFromString(monthClass, &month, "Dec"));
  EXPECT_EQ(month, december);
  // Only three-letter or full month names are accepted, so the partial name "Decem" fails.
  EXPECT_FALSE(CallOnGetDataFromString(monthClass, &month, "Decem"));

  Date date = {};
  EXPECT_TRUE(CallOnGetDataFromString(dateClass, &date, "2024-03-08"));
  EXPECT_STREQ(CallOnGetString(dateClass, &date, buffer, nullptr, nullptr), "Friday, March  8, 2024");
  date.day = 0;
  // A date with day 0 prints as an empty string, the same as PrintDate.
  EXPECT_STREQ(CallOnGetString(dateClass, &date, buffer, nullptr, nullptr), "");
  date.day = 8;

  Property * weekday = eClass_FindProperty(dateClass, "dayOfTheWeek", app);
  ASSERT_NE(weekday, nullptr);
  // The dayOfTheWeek getter is called directly as a function taking a Date pointer.
  EXPECT_EQ(((DayOfTheWeek(*)(Date *))weekday->Get)(&date), friday);
}
