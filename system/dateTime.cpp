/* Date and time types: conversions, time zones, printing and parsing.
 *
 * A DateTime and a SecSince1970 convert into each other without any time zone (proleptic
 * Gregorian, the calendar arithmetic of date.cpp). Local and universal time convert by the
 * time-zone rules in force at the date converted: the operating system's zone as a Win32
 * TIME_ZONE_INFORMATION, or rules a test installed. Both directions evaluate the rules here, in one
 * place, so that a DateTime and a SecSince1970 holding the same instant always convert alike.
 */
#include "system/dateTime.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "object/registry/registry.h"
#include "object/form/runtimeClass.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zovra::sys {

using namespace zovra::com;

static const int SECONDS_PER_DAY = 86400;

/* ---- Calendar fields and second counts ---- */

bool DateTime::FixDayOfYear() {
  /* A month outside 0-11 counts from the year it falls in. */
  const int inYear = ((int)month % 12 + 12) % 12;
  dayInTheYear = (int)(DaysFromEpoch(year, month, day) - DaysFromEpoch(year, month - inYear, 1));
  return true;
}

static LocalClock localClock = nullptr;

void SetLocalClock(LocalClock clock) { localClock = clock; }

static void ReadSystemLocalTime(DateTime & now) {
#ifdef _WIN32
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  now.year = st.wYear;
  now.month = (Month)(st.wMonth - 1);
  now.day = st.wDay;
  now.hour = st.wHour;
  now.minute = st.wMinute;
  now.second = st.wSecond;
#else
  time_t t = time(nullptr);
  struct tm local;
  localtime_r(&t, &local);
  now.year = local.tm_year + 1900;
  now.month = (Month)local.tm_mon;
  now.day = local.tm_mday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec;
#endif
}

bool DateTime::GetLocalTime() {
  if (localClock)
    localClock(*this);
  else
    ReadSystemLocalTime(*this);
  FixDayOfYear();
  dayOfTheWeek = (DayOfTheWeek)DayOfTheWeekOf(year, month, day);
  return true;
}

SecSince1970 DateTime::ToSeconds() const {
  const int64 days = DaysFromEpoch(year, month, day);
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

static int YearLength(int year) { return IsLeapYear(year) ? 366 : 365; }

/* The years a broken-down date can reach. A count beyond them (any 64-bit value can be typed or
   stored) is taken at the nearest end, so that the year never overflows its int. */
static const int FIRST_YEAR = -1000000000;
static const int LAST_YEAR = 1000000000;

static SecSince1970 ClampToYears(SecSince1970 seconds) {
  const int64 first = (DaysBeforeYear(FIRST_YEAR) - DaysBeforeYear(1970)) * SECONDS_PER_DAY;
  const int64 last = (DaysBeforeYear(LAST_YEAR + 1) - DaysBeforeYear(1970)) * SECONDS_PER_DAY - 1;
  return seconds < first ? first : seconds > last ? last : seconds;
}

void DateTime::FromSeconds(SecSince1970 seconds) {
  seconds = ClampToYears(seconds);
  int64 days = seconds / SECONDS_PER_DAY;
  if (seconds % SECONDS_PER_DAY < 0) days--;
  const int64 secs = seconds - days * SECONDS_PER_DAY;
  hour = (int)(secs / 3600);
  minute = (int)(secs % 3600 / 60);
  second = (int)(secs % 60);

  const int weekday = (int)((days + 4) % 7);
  dayOfTheWeek = (DayOfTheWeek)(weekday < 0 ? weekday + 7 : weekday);

  /* Jump by whole years (at least one), then correct by the exact days between the January
     firsts; converges in a few steps for any count. */
  int y = 1970;
  while (days < 0 || days >= YearLength(y)) {
    int64 step = days / 365;
    if (days < 0 && step * 365 > days) step--;
    if (step == 0) step = days < 0 ? -1 : 1;
    const int next = (int)(y + step);
    days -= DaysBeforeYear(next) - DaysBeforeYear(y);
    y = next;
  }
  year = y;
  dayInTheYear = (int)days;
  const int * starts = daysBeforeMonth[IsLeapYear(y)];
  int m = 11;
  while (starts[m] > dayInTheYear) m--;
  month = (Month)m;
  day = dayInTheYear - starts[m] + 1;
}

/* ---- Time zones ---- */

static bool rulesInstalled = false;
static TimeZoneRules installedRules;

void SetTimeZoneRules(const TimeZoneRules * rules) {
  rulesInstalled = rules != nullptr;
  if (rules) installedRules = *rules;
}

#ifdef _WIN32
static TimeZoneTransition TransitionOf(const SYSTEMTIME & rule) {
  /* A rule with a year is an absolute date: its day is a day of the month. */
  return {rule.wMonth, rule.wYear ? 7 : rule.wDayOfWeek, rule.wDay, rule.wHour, rule.wMinute};
}
#endif

/* The rules in force: the installed ones, else the operating system's. False when none can be
   read. */
static bool ReadTimeZoneRules(TimeZoneRules & rules) {
  if (rulesInstalled) {
    rules = installedRules;
    return true;
  }
#ifdef _WIN32
  TIME_ZONE_INFORMATION zone;
  if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) return false;
  rules.bias = zone.Bias;
  rules.standardBias = zone.StandardBias;
  rules.daylightBias = zone.DaylightBias;
  rules.standardDate = TransitionOf(zone.StandardDate);
  rules.daylightDate = TransitionOf(zone.DaylightDate);
  return true;
#else
  return false;
#endif
}

static bool NamesWeekday(const TimeZoneTransition & t) { return t.dayOfWeek >= 0 && t.dayOfWeek <= 6; }

static bool TransitionIsValid(const TimeZoneTransition & t) {
  if (t.month < 1 || t.month > 12) return false;
  return NamesWeekday(t) ? t.day >= 1 && t.day <= 5 : t.day >= 1 && t.day <= 31;
}

/* A daylight period with two well-formed transitions. */
static bool HasDaylightPeriod(const TimeZoneRules & rules) {
  return rules.daylightDate.month != 0 && TransitionIsValid(rules.daylightDate) &&
         TransitionIsValid(rules.standardDate);
}

/* The transition of `year`, as a second count of the local time it is given in. */
static SecSince1970 TransitionSeconds(const TimeZoneTransition & t, int year) {
  const Month month = (Month)(t.month - 1);
  int day = t.day;
  if (NamesWeekday(t)) {
    const int firstWeekday = DayOfTheWeekOf(year, month, 1);
    day = 1 + (t.dayOfWeek - firstWeekday + 7) % 7 + (t.day - 1) * 7;
    if (day > DaysInMonth(year, month)) day -= 7; /* week 5: the last such weekday */
  }
  DateTime moment = {};
  moment.year = year;
  moment.month = month;
  moment.day = day;
  moment.hour = t.hour;
  moment.minute = t.minute;
  return moment.ToSeconds();
}

static int YearOf(SecSince1970 seconds) {
  DateTime broken;
  broken.FromSeconds(seconds);
  return broken.year;
}

/* With the daylight transition earlier in the year than the standard one (northern hemisphere),
   daylight time lies between them; otherwise it spans the turn of the year. */
static bool InDaylightPeriod(const TimeZoneRules & rules, SecSince1970 moment, SecSince1970 daylightStart,
                             SecSince1970 standardStart) {
  if (rules.daylightDate.month < rules.standardDate.month) return moment >= daylightStart && moment < standardStart;
  return moment >= daylightStart || moment < standardStart;
}

SecSince1970 LocalToUniversal(SecSince1970 local) {
  TimeZoneRules rules;
  if (!ReadTimeZoneRules(rules)) return local;
  if (!HasDaylightPeriod(rules)) return local + (SecSince1970)rules.bias * 60;
  const int year = YearOf(local);
  const bool daylight = InDaylightPeriod(rules, local, TransitionSeconds(rules.daylightDate, year),
                                         TransitionSeconds(rules.standardDate, year));
  return local + (SecSince1970)(rules.bias + (daylight ? rules.daylightBias : rules.standardBias)) * 60;
}

SecSince1970 UniversalToLocal(SecSince1970 universal) {
  TimeZoneRules rules;
  if (!ReadTimeZoneRules(rules)) return universal;
  if (!HasDaylightPeriod(rules)) return universal - (SecSince1970)rules.bias * 60;
  const SecSince1970 standardOffset = (SecSince1970)(rules.bias + rules.standardBias) * 60;
  const SecSince1970 daylightOffset = (SecSince1970)(rules.bias + rules.daylightBias) * 60;
  /* The change to daylight time is given in standard time, the change back in daylight time. */
  const int year = YearOf(universal - standardOffset);
  const bool daylight = InDaylightPeriod(rules, universal, TransitionSeconds(rules.daylightDate, year) + standardOffset,
                                         TransitionSeconds(rules.standardDate, year) + daylightOffset);
  return universal - (daylight ? daylightOffset : standardOffset);
}

DateTime DateTime::GetGlobal() const {
  DateTime universal;
  universal.FromSeconds(LocalToUniversal(ToSeconds()));
  return universal;
}

void DateTime::SetGlobal(const DateTime & universal) { FromSeconds(UniversalToLocal(universal.ToSeconds())); }

DateTime DateTime::GetLocal() const {
  DateTime local;
  local.FromSeconds(UniversalToLocal(ToSeconds()));
  return local;
}

void DateTime::SetLocal(const DateTime & local) { FromSeconds(LocalToUniversal(local.ToSeconds())); }

/* ---- Comparing ---- */

int CompareSecSince1970(SecSince1970 a, SecSince1970 b) {
  if (!a || !b) return 0;
  return a < b ? -1 : a > b ? 1 : 0;
}

int CompareTimeStamp32(TimeStamp32 a, TimeStamp32 b) {
  if (!a || !b) return 0;
  return a < b ? -1 : a > b ? 1 : 0;
}

/* ---- Printing ---- */

static size_t SizeOf(int size) { return (size_t)(size > 0 ? size : 0); }

char * PrintDateTime(const DateTime & dt, char * buffer, int size) {
  if (!buffer) return nullptr;
  if (size > 0) buffer[0] = '\0';
  if (!dt.year && !dt.day && !dt.month && !dt.hour && !dt.minute && !dt.second) return buffer;
  if (dt.dayOfTheWeek < sunday || dt.dayOfTheWeek > saturday || dt.month < january || dt.month > december)
    return buffer;
  /* Only what the reader reads back as the same value is written. A year before 0 would print a
     '-', which the reader takes for a date separator: no one enters such a year, and the texts
     go to people and to DICOM, which has none, so the writer refuses it. */
  if (dt.year < 0 || dt.day < 1 || dt.day > 31 || dt.hour < 0 || dt.hour > 23 || dt.minute < 0 || dt.minute > 59 ||
      dt.second < 0 || dt.second > 59)
    return buffer;
  const int hour12 = dt.hour > 12 ? dt.hour - 12 : dt.hour == 0 ? 12 : dt.hour;
  snprintf(buffer, SizeOf(size), "%s %s %2d %2d:%02d:%02d %s %04d", localShortWeekDayNames[dt.dayOfTheWeek],
           localShortMonthNames[dt.month], dt.day, hour12, dt.minute, dt.second, dt.hour >= 12 ? "PM" : "AM", dt.year);
  return buffer;
}

char * PrintSecSince1970(SecSince1970 seconds, char * buffer, int size) {
  DateTime dt;
  dt.FromSeconds(seconds);
  return PrintDateTime(dt, buffer, size);
}

char * PrintTimeStamp32(TimeStamp32 seconds, char * buffer, int size) {
  return PrintSecSince1970((int32_t)seconds, buffer, size);
}

char * PrintTime(Time time, char * buffer, int size) {
  if (!buffer) return nullptr;
  if (size > 0) buffer[0] = '\0';
  int length = 0;
  /* A field with its colon, or the last one in two digits. */
  auto append = [&](int value, bool last) {
    if (length >= size) return;
    if (last)
      length += snprintf(buffer + length, SizeOf(size - length), "%02d", value);
    else
      length += snprintf(buffer + length, SizeOf(size - length), "%d:", value);
  };
  const int days = (int)(time / SECONDS_PER_DAY);
  if (days) {
    append(days, false);
    time -= (double)days * SECONDS_PER_DAY;
  }
  const int hours = (int)(time / 3600);
  if (hours) {
    append(hours, false);
    time -= hours * 3600.0;
  }
  const int minutes = (int)(time / 60);
  append(minutes, false);
  time -= minutes * 60.0;
  append((int)time, true);
  return buffer;
}

/* ---- Parsing ---- */

/* atoi into `value`; false, with `value` untouched, for a number beyond int. */
static bool ToInt(const char * text, int & value) {
  errno = 0;
  const long long number = strtoll(text, nullptr, 10);
  if (errno == ERANGE || number > INT_MAX || number < INT_MIN) return false;
  value = (int)number;
  return true;
}

static bool IsWord(const char * text, const char * english) {
  return DateWordEquals(text, english) || DateWordEquals(text, TranslateDateText(english));
}

static bool ParseWeekday(int & weekday, const char * text) {
  for (int d = 0; d < 7; d++) {
    const char * names[] = {localShortWeekDayNames[d], localWeekDayNames[d], shortWeekDayNames[d], weekDayNames[d]};
    for (const char * name : names)
      if (DateWordEquals(text, name)) {
        weekday = d;
        return true;
      }
  }
  return false;
}

static const int MAX_DATE_TIME_TOKENS = 20;

/* The space-separated tokens of a text, each cut to fit a word buffer. */
struct DateTimeTokens {
  char text[MAX_DATE_TIME_TOKENS][DATE_WORD_SIZE];
  int count;
};

static void SplitAtSpaces(const char * text, DateTimeTokens & tokens) {
  tokens.count = 0;
  for (const char * s = text; *s && tokens.count < MAX_DATE_TIME_TOKENS;) {
    while (*s == ' ') s++;
    if (!*s) break;
    const char * end = s;
    while (*end && *end != ' ') end++;
    const size_t length = (size_t)(end - s) < DATE_WORD_SIZE - 1 ? (size_t)(end - s) : DATE_WORD_SIZE - 1;
    memcpy(tokens.text[tokens.count], s, length);
    tokens.text[tokens.count++][length] = '\0';
    s = end;
  }
}

/* What the tokens of a date-and-time text gave. */
struct DateTimeFields {
  int year, day, hour, minute, second;
  int weekday;   /* -1 when none was named */
  bool dateSeen; /* a token with / or - was met: plain numbers no longer count */
  bool refused;  /* a number beyond int, or a field outside its range */
};

/* A time token (it holds a colon): hour, minute and second in order, am and pm wherever they
   stand; `next` is the following token or null. */
static void ReadTimeToken(const char * token, const char * next, DateTimeFields & f) {
  bool am = false, pm = false;
  int * parts[] = {&f.hour, &f.minute, &f.second};
  int count = 0;
  char piece[DATE_WORD_SIZE];
  for (const char * s = token; *s;) {
    const char * end = s;
    while (*end && *end != ':' && *end != ' ') end++;
    const size_t length = (size_t)(end - s);
    memcpy(piece, s, length);
    piece[length] = '\0';
    if (length) {
      if (DateWordEquals(piece, "am"))
        am = true;
      else if (DateWordEquals(piece, "pm"))
        pm = true;
      else if (count < 3 && !ToInt(piece, *parts[count++]))
        f.refused = true;
    }
    s = *end ? end + 1 : end;
  }
  if (next && DateWordEquals(next, "am")) am = true;
  if (next && DateWordEquals(next, "pm")) pm = true;
  if (am && f.hour == 12)
    f.hour = 0;
  else if (pm && f.hour >= 0 && f.hour < 12)
    f.hour += 12;
  /* Only what the writer writes reads back: a clock time of the day. */
  if (f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59) f.refused = true;
}

static void ReadToken(const DateTimeTokens & tokens, int i, DateTime & dt, DateTimeFields & f) {
  const char * token = tokens.text[i];
  Month month = january;
  if (ParseWeekday(f.weekday, token)) return;
  if (ParseMonth(month, token)) {
    dt.month = month;
    return;
  }
  if (strchr(token, ':')) {
    ReadTimeToken(token, i + 1 < tokens.count ? tokens.text[i + 1] : nullptr, f);
    return;
  }
  if (f.dateSeen) return;
  if (strchr(token, '/') || strchr(token, '-')) {
    f.dateSeen = true;
    Date date;
    if (ParseDate(date, token)) {
      f.year = date.year;
      dt.month = date.month;
      f.day = date.day;
    }
    return;
  }
  int number = 0;
  if (!ToInt(token, number)) {
    f.refused = true;
    return;
  }
  /* Years are printed with four digits: "0009" is the year 9, never the day. */
  if (number > 31 || strspn(token, "0123456789") >= 4)
    f.year = number;
  else if (number)
    f.day = number;
}

/* The current local time moved by whole days. */
static DateTime NowPlusDays(int days) {
  DateTime now;
  now.GetLocalTime();
  if (days) now.FromSeconds(now.ToSeconds() + (SecSince1970)days * SECONDS_PER_DAY);
  return now;
}

bool ParseDateTime(DateTime & result, const char * text) {
  if (!text) return false;
  DateTimeTokens tokens;
  SplitAtSpaces(text, tokens);
  DateTimeFields f = {0, 0, 0, 0, 0, -1, false, false};
  /* A refused text leaves the value as it was, the month a token named included. */
  DateTime dt = result;
  for (int i = 0; i < tokens.count; i++) ReadToken(tokens, i, dt, f);
  if (f.refused || f.year < 0) return false;

  if (f.day) {
    dt.year = f.year;
    dt.day = f.day;
    dt.hour = f.hour;
    dt.minute = f.minute;
    dt.second = f.second;
    dt.dayOfTheWeek = (DayOfTheWeek)DayOfTheWeekOf(dt.year, dt.month, dt.day);
  } else if (f.weekday >= 0) {
    DateTime now = NowPlusDays(0);
    int ahead = (f.weekday - now.dayOfTheWeek + 7) % 7;
    dt = NowPlusDays(ahead ? ahead : 7);
  } else if (IsWord(text, "today") || IsWord(text, "now")) {
    dt = NowPlusDays(0);
  } else if (IsWord(text, "tomorrow")) {
    dt = NowPlusDays(1);
  } else if (IsWord(text, "yesterday")) {
    dt = NowPlusDays(-1);
  } else if (!*text) {
    result = {};
    return true;
  }
  result = dt;
  return dt.day != 0;
}

/* ---- Registration ---- */

static const char * Time_OnGetString(Class *, Time * data, char * tempString, void *, bool *) {
  return PrintTime(*data, tempString, DATE_TIME_STRING_SIZE);
}

static int SecSince1970_OnCompare(Class *, SecSince1970 * a, SecSince1970 * b) { return CompareSecSince1970(*a, *b); }

static const char * SecSince1970_OnGetString(Class *, SecSince1970 * data, char * tempString, void *, bool *) {
  return PrintSecSince1970(*data, tempString, DATE_TIME_STRING_SIZE);
}

static int TimeStamp32_OnCompare(Class *, TimeStamp32 * a, TimeStamp32 * b) { return CompareTimeStamp32(*a, *b); }

static const char * TimeStamp32_OnGetString(Class *, TimeStamp32 * data, char * tempString, void *, bool *) {
  return PrintTimeStamp32(*data, tempString, DATE_TIME_STRING_SIZE);
}

/* Properties of a unit class: the getter answers the property's value from the unit's value; the
   setter answers the unit's new value from the property's value. */
static SecSince1970 SecSince1970_GetGlobal(SecSince1970 local) { return LocalToUniversal(local); }
static SecSince1970 SecSince1970_SetGlobal(SecSince1970 universal) { return UniversalToLocal(universal); }
static SecSince1970 SecSince1970_GetLocal(SecSince1970 universal) { return UniversalToLocal(universal); }
static SecSince1970 SecSince1970_SetLocal(SecSince1970 local) { return LocalToUniversal(local); }

static const char * DateTime_OnGetString(Class *, DateTime * data, char * tempString, void *, bool *) {
  return PrintDateTime(*data, tempString, DATE_TIME_STRING_SIZE);
}

static bool DateTime_OnGetDataFromString(Class *, DateTime * data, const char * string) {
  return ParseDateTime(*data, string);
}

/* Properties of a struct class: the object first; a struct value is passed and answered through
   pointers. */
static void DateTime_SetSeconds(DateTime * self, SecSince1970 seconds) { self->FromSeconds(seconds); }
static SecSince1970 DateTime_GetSeconds(DateTime * self) { return self->ToSeconds(); }
static void DateTime_SetGlobal(DateTime * self, const DateTime * value) { self->SetGlobal(*value); }
static void DateTime_GetGlobal(DateTime * self, DateTime * value) { *value = self->GetGlobal(); }
static void DateTime_SetLocal(DateTime * self, const DateTime * value) { self->SetLocal(*value); }
static void DateTime_GetLocal(DateTime * self, DateTime * value) { *value = self->GetLocal(); }
static bool DateTime_FixDayOfYear(DateTime * self) { return self->FixDayOfYear(); }
static bool DateTime_GetLocalTime(DateTime * self) { return self->GetLocalTime(); }

namespace {

struct TimeClass : RuntimeClass<TimeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Time", "double", unitClass, publicAccess};
  static void Describe(ClassBuilder<TimeClass> & c) { c.OnGetString(Time_OnGetString); }
};

struct SecondsClass : RuntimeClass<SecondsClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::Seconds", "zovra::sys::Time", unitClass, publicAccess};
  static void Describe(ClassBuilder<SecondsClass> & c) { c.Conversion("zovra::sys::Time", nullptr, nullptr); }
};

struct SecSince1970Class : RuntimeClass<SecSince1970Class> {
  static constexpr ClassDeclaration declaration{"zovra::sys::SecSince1970", "int64", unitClass, publicAccess};
  static void Describe(ClassBuilder<SecSince1970Class> & c) {
    c.UnitProperty("global", "zovra::sys::SecSince1970", SecSince1970_SetGlobal, SecSince1970_GetGlobal);
    c.UnitProperty("local", "zovra::sys::SecSince1970", SecSince1970_SetLocal, SecSince1970_GetLocal);
    c.OnCompare(SecSince1970_OnCompare);
    c.OnGetString(SecSince1970_OnGetString);
  }
};

struct TimeStamp32Class : RuntimeClass<TimeStamp32Class> {
  static constexpr ClassDeclaration declaration{"zovra::sys::TimeStamp32", "uint", unitClass, publicAccess};
  static void Describe(ClassBuilder<TimeStamp32Class> & c) {
    c.OnCompare(TimeStamp32_OnCompare);
    c.OnGetString(TimeStamp32_OnGetString);
  }
};

struct TimeStampClass : RuntimeClass<TimeStampClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::TimeStamp", "zovra::sys::SecSince1970", unitClass,
                                                publicAccess};
  static void Describe(ClassBuilder<TimeStampClass> & c) { c.Conversion("zovra::sys::SecSince1970", nullptr, nullptr); }
};

struct DayOfTheWeekClass : RuntimeClass<DayOfTheWeekClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::DayOfTheWeek", "", enumClass, publicAccess};
  /* ORDER DayOfTheWeek */
  static constexpr EnumEntry values[] = {{"sunday", sunday},       {"monday", monday},     {"tuesday", tuesday},
                                         {"wednesday", wednesday}, {"thursday", thursday}, {"friday", friday},
                                         {"saturday", saturday}};
};

struct DateTimeClass : RuntimeClass<DateTimeClass> {
  static constexpr ClassDeclaration declaration{"zovra::sys::DateTime", "", structClass, publicAccess};
  using Data = DateTime;
  /* Conversion: the seconds since 1970 the fields count, and back. */
  static inline PropertyRef<SecSince1970, DateTime> seconds{nullptr, "zovra::sys::SecSince1970"};
  static inline StructPropertyRef<DateTime, DateTime> global{"global", "zovra::sys::DateTime"};
  static inline StructPropertyRef<DateTime, DateTime> local{"local", "zovra::sys::DateTime"};
  static void Describe(ClassBuilder<DateTimeClass> & c) {
    c.Member("year", "int", &Data::year);
    c.Member("month", "zovra::sys::Month", &Data::month);
    c.Member("day", "int", &Data::day);
    c.Member("hour", "int", &Data::hour);
    c.Member("minute", "int", &Data::minute);
    c.Member("second", "int", &Data::second);
    c.Member("dayOfTheWeek", "zovra::sys::DayOfTheWeek", &Data::dayOfTheWeek);
    c.Member("dayInTheYear", "int", &Data::dayInTheYear);
    c.Property<DateTime_SetSeconds, DateTime_GetSeconds>(seconds);
    c.Property<DateTime_SetGlobal, DateTime_GetGlobal>(global);
    c.Property<DateTime_SetLocal, DateTime_GetLocal>(local);
    c.Method("bool FixDayOfYear(void)", DateTime_FixDayOfYear);
    c.Method("bool GetLocalTime(void)", DateTime_GetLocalTime);
    c.OnGetString(DateTime_OnGetString);
    c.OnGetDataFromString(DateTime_OnGetDataFromString);
  }
};

}  // namespace

bool RegisterDateTimeModule(Module * module) {
  /* ORDER date-time classes */
  bool ok = RegisterRuntimeClasses<TimeClass, SecondsClass, SecSince1970Class, TimeStamp32Class, TimeStampClass,
                                   DayOfTheWeekClass, DateTimeClass>(module);
  ok &= PublishDefine("zovra::sys::EPOCH_YEAR", "1970", module, privateAccess);
  ok &= PublishDefine("zovra::sys::EPOCH_WEEKDAY", "thursday", module, privateAccess);
  return ok;
}

}  // namespace zovra::sys
