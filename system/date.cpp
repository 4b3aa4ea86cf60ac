/* Calendar dates, months and the weekday and month names.
 *
 * The calendar arithmetic here (leap years, month tables, days before a year, weekdays) is shared
 * by the date and time types of dateTime.cpp. Parsing a typed date splits the text into words of
 * letters and digits, recognises month names in any of the four name sets, and decides which
 * number is the day, the month and the year by a fixed order of readings; the current date (from
 * DateTime::GetLocalTime) fills in a missing year and widens two-digit ones.
 */
#include "system/date.h"

#include <cstdio>
#include <cstring>

#include "object/types/dataTypes.h"
#include "object/memory/memory.h"
#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"
#include "object/text/stringUtilities.h"
#include "object/text/textConversion.h"
#include "system/dateTime.h"

namespace zovra::sys {

using namespace zovra::com;

/* ---- Calendar arithmetic ---- */

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

const int daysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

const int daysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

int DaysInMonth(int year, Month month) { return daysInMonth[IsLeapYear(year)][month]; }

static int64 FloorDiv(int64 a, int64 b) {
  int64 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

/* 365 days a year plus the leap days before it (every 4th year, not every 100th, every 400th).
   With floor division the count stays right for years before 1 as well. */
int64 DaysBeforeYear(int year) {
  const int64 previous = (int64)year - 1;
  const int64 leapDays = FloorDiv(previous, 4) - FloorDiv(previous, 100) + FloorDiv(previous, 400);
  return (int64)year * 365 + leapDays - 719527;
}

int64 DaysFromEpoch(int year, int month, int day) {
  const int64 years = FloorDiv(month, 12);
  const int inYear = (int)(month - years * 12);
  const int y = (int)(year + years);
  return DaysBeforeYear(y) + daysBeforeMonth[IsLeapYear(y)][inYear] + day - 1;
}

int DayOfTheWeekOf(int year, Month month, int day) {
  const int weekday = (int)((DaysFromEpoch(year, month, day) + 4) % 7);
  return weekday < 0 ? weekday + 7 : weekday;
}

DayOfTheWeek Date::GetDayOfTheWeek() const { return (DayOfTheWeek)DayOfTheWeekOf(year, month, day); }

/* ---- Names and the hooks of translations and Unicode data ---- */

const char * const weekDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char * const monthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char * const shortWeekDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char * const shortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char * localWeekDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char * localMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
const char * localShortWeekDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char * localShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/* The local arrays hold private copies while built. */
static bool localNamesBuilt = false;

static DateTextTranslator translator = nullptr;

void SetDateTextTranslator(DateTextTranslator newTranslator) { translator = newTranslator; }

const char * TranslateDateText(const char * text, const char * textAndContext) {
  const char * translated = translator ? translator(text, textAndContext) : nullptr;
  return translated ? translated : text;
}

static DateCharKind AsciiCharKind(unichar ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return DateCharKind::letter;
  if (ch >= '0' && ch <= '9') return DateCharKind::digit;
  return DateCharKind::other;
}

static DateCharClassifier charClassifier = AsciiCharKind;

void SetDateCharClassifier(DateCharClassifier classifier) { charClassifier = classifier ? classifier : AsciiCharKind; }

template <int N>
static void TranslateNames(const char * (&local)[N], const char * const (&english)[N], const char * context) {
  for (int i = 0; i < N; i++) {
    char keyed[64] = "";
    /* Only "May" is ambiguous in English (the long and the short name): it has a context. */
    if (context && !strcmp(english[i], "May")) snprintf(keyed, sizeof(keyed), "%s\x04%s", context, english[i]);
    char * copy = CopyString(TranslateDateText(english[i], keyed[0] ? keyed : nullptr));
    local[i] = copy ? copy : english[i];
  }
}

template <int N>
static void ReleaseNames(const char * (&local)[N], const char * const (&english)[N]) {
  for (int i = 0; i < N; i++) {
    if (local[i] != english[i]) eSystem_Delete(const_cast<char *>(local[i]));
    local[i] = english[i];
  }
}

void DestroyDateModuleInstances() {
  if (!localNamesBuilt) return;
  ReleaseNames(localWeekDayNames, weekDayNames);
  ReleaseNames(localMonthNames, monthNames);
  ReleaseNames(localShortWeekDayNames, shortWeekDayNames);
  ReleaseNames(localShortMonthNames, shortMonthNames);
  localNamesBuilt = false;
}

void CreateDateModuleInstances() {
  DestroyDateModuleInstances();
  TranslateNames(localWeekDayNames, weekDayNames, nullptr);
  TranslateNames(localMonthNames, monthNames, "LongMonthNames");
  TranslateNames(localShortWeekDayNames, shortWeekDayNames, nullptr);
  TranslateNames(localShortMonthNames, shortMonthNames, "ShortMonthNames");
  localNamesBuilt = true;
}

/* ---- Months ---- */

bool DateWordEquals(const char * a, const char * b) {
  for (;; a++, b++) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return false;
    if (!x) return true;
  }
}

bool ParseMonth(Month & month, const char * text) {
  if (!text) return false;
  for (int m = 0; m < 12; m++) {
    const char * names[] = {localShortMonthNames[m], localMonthNames[m], shortMonthNames[m], monthNames[m]};
    for (const char * name : names)
      if (DateWordEquals(text, name)) {
        month = (Month)m;
        return true;
      }
  }
  return false;
}

const char * MonthText(Month month) { return month >= january && month <= december ? localMonthNames[month] : nullptr; }

/* ---- Printing ---- */

/* The largest year a date text holds: its numbers have nine digits at most. */
static constexpr int maxDateYear = 999999999;

char * PrintDate(const Date & date, char * buffer, int size) {
  if (!buffer) return nullptr;
  if (size > 0) buffer[0] = '\0';
  if (!date.day || !date.year || date.month < january || date.month > december) return buffer;
  /* Only what ParseDate reads back as this date is written: no day beyond its month, no year
     before 1 (whose '-' the reader would take for a separator) and none of ten digits. */
  if (date.year < 0 || date.year > maxDateYear || date.day < 0 || date.day > DaysInMonth(date.year, date.month))
    return buffer;
  snprintf(buffer, (size_t)(size > 0 ? size : 0), "%s, %s %2d, %04d", localWeekDayNames[date.GetDayOfTheWeek()],
           localMonthNames[date.month], date.day, date.year);
  return buffer;
}

/* ---- Parsing ---- */

/* The next run of letters and digits of `*input` into `word` (at most `max` - 1 bytes; a longer
   run is cut and the rest comes with the next call), with `*input` moved past it. False at the end
   of the text or at an invalid UTF-8 sequence. `hasLetter` tells whether the run holds a letter. */
static bool NextWord(const char ** input, char * word, int max, bool * hasLetter) {
  const char * s = *input;
  int bytes = 0;
  *hasLetter = false;
  for (;;) {
    unichar ch = UTF8GetChar(s, &bytes);
    if (!ch) {
      *input = s;
      return false;
    }
    if (charClassifier(ch) != DateCharKind::other) break;
    s += bytes;
  }
  int length = 0;
  for (;;) {
    unichar ch = UTF8GetChar(s, &bytes);
    DateCharKind kind = ch ? charClassifier(ch) : DateCharKind::other;
    if (kind == DateCharKind::other || length + bytes > max - 1) break;
    if (kind == DateCharKind::letter) *hasLetter = true;
    memcpy(word + length, s, (size_t)bytes);
    length += bytes;
    s += bytes;
  }
  word[length] = '\0';
  *input = s;
  return length > 0;
}

/* A number of the text: its value (as atoi reads it; -1, which no field takes, for a number of a
   billion or more) and its length in characters. */
struct DateNumber {
  int value;
  int length;
};

static DateNumber ReadNumber(const char * word) {
  DateNumber number = {0, 0};
  for (const char * s = word; *s >= '0' && *s <= '9' && number.value >= 0; s++)
    number.value = number.value < 100000000 ? number.value * 10 + (*s - '0') : -1;
  for (const char * s = word; *s; s++)
    if (((unsigned char)*s & 0xC0) != 0x80) number.length++;
  return number;
}

static bool DayLike(int value) { return value >= 1 && value <= 31; }
static bool MonthLike(int value) { return value >= 1 && value <= 12; }

/* What the words of a date text gave. */
struct DateWords {
  DateNumber numbers[3]; /* the first three numbers, in text order */
  int count;             /* how many of them there are */
  bool monthNamed;       /* a month name was seen */
  Month namedMonth;      /* the last month name seen */
};

static DateWords ReadDateWords(const char * text) {
  DateWords words = {};
  char word[DATE_WORD_SIZE];
  bool hasLetter = false;
  for (const char * input = text; NextWord(&input, word, sizeof(word), &hasLetter);) {
    if (hasLetter) {
      if (ParseMonth(words.namedMonth, word)) words.monthNamed = true;
    } else if (words.count < 3) {
      words.numbers[words.count++] = ReadNumber(word);
    }
  }
  return words;
}

/* The date the words stand for, before range checks; false when they fit no reading. The month
   is 0-based; `yearLength` is the length of the year's text (0 when the current year was taken). */
static bool DecideFields(const DateWords & w, int currentYear, Date & date, int * yearLength) {
  const DateNumber * n = w.numbers;
  *yearLength = 0;
  if (w.monthNamed && w.count >= 2) {
    date.month = w.namedMonth;
    /* A zero-padded small first number reads as a two-digit year. */
    const bool dayFirst = DayLike(n[0].value) && !(n[0].length == 2 && n[0].value < 10);
    const DateNumber & year = dayFirst ? n[1] : n[0];
    date.day = dayFirst ? n[0].value : n[1].value;
    date.year = year.value;
    *yearLength = year.length;
    return true;
  }
  if (w.monthNamed && w.count == 1) {
    date.month = w.namedMonth;
    date.day = n[0].value;
    date.year = currentYear;
    return true;
  }
  if (w.monthNamed) return false;

  /* The readings of numbers without a month name, tried in order: where the month and the day
     stand (the year, with three numbers, is the remaining one). */
  static const struct { int month, day; } readings[] = {{1, 2}, {2, 1}, {0, 1}, {1, 0}};
  if (w.count != 2 && w.count != 3) return false;
  /* Two numbers: only the last two readings. A first number of one character is never the year,
     as before a month name: it is the month or the day, so 1/2/20 is January 2, 2020 (as
     2 January 20 is a day of 2020), while 24-2-29 and 2024-2-29 still start with the year. */
  const bool yearFirst = w.count == 3 && n[0].length >= 2;
  const int first = yearFirst ? 0 : 2;
  int month = -1, day = -1;
  for (int r = first; r < 4 && month < 0; r++)
    if (MonthLike(n[readings[r].month].value) && DayLike(n[readings[r].day].value))
      month = readings[r].month, day = readings[r].day;
  if (month < 0) return false;
  if (w.count == 3) {
    const DateNumber & year = n[3 - month - day];
    date.year = year.value;
    *yearLength = year.length;
  } else {
    date.year = currentYear;
  }
  date.month = (Month)(n[month].value - 1);
  date.day = n[day].value;
  return true;
}

/* A two-digit year taken in the hundred years around the current one: from 50 years before it to
   49 years after it. */
static int WidenYear(int year, int currentYear) {
  int widened = currentYear / 100 * 100 + year;
  if (widened - currentYear >= 50)
    widened -= 100;
  else if (widened - currentYear < -50)
    widened += 100;
  return widened;
}

/* The relative words, with the days they move the current date by. */
static bool ReadRelativeWord(const char * text, const DateTime & now, Date & date) {
  static const struct {
    const char * word;
    int days;
  } words[] = {{"today", 0}, {"now", 0}, {"tomorrow", 1}, {"yesterday", -1}};
  for (const auto & relative : words) {
    if (!DateWordEquals(text, relative.word) && !DateWordEquals(text, TranslateDateText(relative.word))) continue;
    DateTime moved;
    moved.FromSeconds(now.ToSeconds() + (SecSince1970)relative.days * 86400);
    date = {moved.year, moved.month, moved.day};
    return true;
  }
  return false;
}

bool ParseDate(Date & date, const char * text) {
  if (!text) return false;
  DateTime now;
  now.GetLocalTime();
  if (ReadRelativeWord(text, now, date)) return true;
  if (!*text) {
    date = {0, january, 0};
    return true;
  }

  Date parsed = {0, january, 0};
  int yearLength = 0;
  if (!DecideFields(ReadDateWords(text), now.year, parsed, &yearLength)) return false;
  if (yearLength == 2 && parsed.year <= 99) parsed.year = WidenYear(parsed.year, now.year);
  /* A year of 0 would be no date, like a day of 0. */
  if (parsed.year < 1 || parsed.day < 1 || parsed.day > DaysInMonth(parsed.year, parsed.month)) return false;
  date = parsed;
  return true;
}

/* ---- Registration ---- */

/* Month's text: the local name for people, the value's identifier when an enclosing object's text
   needs it. */
static const char * Month_OnGetString(Class * _class, int * data, char * tempString, void * fieldData,
                                      bool * needClass) {
  if (*data < 0 || *data > 11) return nullptr;
  if (!needClass || !*needClass) return localMonthNames[*data];
  return tempString ? Enum_OnGetString(_class, data, tempString, fieldData, needClass) : nullptr;
}

static bool Month_OnGetDataFromString(Class *, int * data, const char * string) {
  Month month = january;
  if (!ParseMonth(month, string)) return false;
  *data = month;
  return true;
}

static const char * Date_OnGetString(Class *, Date * data, char * tempString, void *, bool *) {
  return PrintDate(*data, tempString, DATE_STRING_SIZE);
}

static bool Date_OnGetDataFromString(Class *, Date * data, const char * string) { return ParseDate(*data, string); }

static DayOfTheWeek Date_GetDayOfTheWeek(Date * date) { return date->GetDayOfTheWeek(); }

namespace {

struct MonthClass : RuntimeClass<MonthClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Month", "", enumClass, publicAccess};
  /* ORDER Month */
  static constexpr EnumEntry values[] = {{"january", january}, {"february", february}, {"march", march},
                                         {"april", april},     {"may", may},           {"june", june},
                                         {"july", july},       {"august", august},     {"september", september},
                                         {"october", october}, {"november", november}, {"december", december}};
  static void Describe(ClassBuilder<MonthClass> & c) {
    c.OnGetString(Month_OnGetString);
    c.OnGetDataFromString(Month_OnGetDataFromString);
  }
};

struct DateClass : RuntimeClass<DateClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Date", "", structClass, publicAccess};
  using Data = Date;
  static inline PropertyRef<DayOfTheWeek, Date> dayOfTheWeek{"dayOfTheWeek", "zovra::sys::DayOfTheWeek"};
  static void Describe(ClassBuilder<DateClass> & c) {
    c.Member("year", "int", &Date::year);
    c.Member("month", "zovra::sys::Month", &Date::month);
    c.Member("day", "int", &Date::day);
    c.Property<nullptr, Date_GetDayOfTheWeek>(dayOfTheWeek);
    c.OnGetString(Date_OnGetString);
    c.OnGetDataFromString(Date_OnGetDataFromString);
  }
};

}  // namespace

bool RegisterDateModule(Module * module) { return RegisterRuntimeClasses<MonthClass, DateClass>(module); }

}  // namespace zovra::sys
