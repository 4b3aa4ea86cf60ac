/* Date and time types: durations, instants counted from 1970, broken-down calendar times.
 *
 * Timers, time-outs, file stamps, archive entry times, the queue's study times and the DICOM date
 * and time values all rest on these types. An instant is a `SecSince1970` (seconds since
 * 1970-01-01 00:00:00; the type itself implies no time zone) or its 32-bit form `TimeStamp32`; a
 * `DateTime` is the same instant broken down into calendar fields (proleptic Gregorian, 0-based
 * month). Conversions between local and universal time follow the time-zone rules of the date
 * being converted (standard or daylight time as in force on that date), read from the operating
 * system or from rules installed with SetTimeZoneRules (tests install known rules). The clock
 * functions are in system/clock.h.
 */
#pragma once

#include <cstdint>

#include "object/registry/records.h"
#include "object/form/runtime.h"
#include "object/core/types.h"
#include "system/date.h"

namespace zovra::sys {

typedef double Time;            /* seconds: a duration or a clock reading */
typedef Time Seconds;           /* a duration in seconds */
typedef int64 SecSince1970;     /* seconds since 1970-01-01 00:00:00; 0 = unset */
typedef uint TimeStamp32;       /* the same count in 32 bits (archive entry times); 0 = unset */
typedef SecSince1970 TimeStamp; /* converts to SecSince1970 unchanged */

/* ORDER DayOfTheWeek: the registered values. */
enum DayOfTheWeek : int32_t {
  sunday = 0,
  monday = 1,
  tuesday = 2,
  wednesday = 3,
  thursday = 4,
  friday = 5,
  saturday = 6
};

/* A calendar date and time. Registered as a struct class with these members in this order. */
struct DateTime {
  int32_t year;
  Month month;    /* 0-based month */
  int32_t day;    /* 1-based day of the month; 0 = no date */
  int32_t hour;   /* 0-23 */
  int32_t minute; /* 0-59 */
  int32_t second; /* 0-59 */
  DayOfTheWeek dayOfTheWeek;
  int32_t dayInTheYear; /* 0-based day of the year */

  /* dayInTheYear from month and day (month 0-11). Always true. */
  bool FixDayOfYear();
  /* The operating system's local date and time (or the clock installed with SetLocalClock), with
     the day of the year and the weekday. Always true. */
  bool GetLocalTime();

  /* The seconds since 1970 the fields count (the conversion property to SecSince1970). The month
     is first brought into 0-11 by moving the year (month 12 is January of the next year, -1
     December of the previous one); day, hour, minute and second carry over as they are. No time
     zone is applied. */
  SecSince1970 ToSeconds() const;
  /* Breaks `seconds` down into every field, weekday and day of the year included (the conversion
     property from SecSince1970); negative counts fall before 1970. No time zone is applied. */
  void FromSeconds(SecSince1970 seconds);

  /* Property `global`: the fields taken as local time, answered as universal time. */
  DateTime GetGlobal() const;
  /* Property `global`: stores the local time of the universal time `universal`. */
  void SetGlobal(const DateTime & universal);
  /* Property `local`: the fields taken as universal time, answered as local time. */
  DateTime GetLocal() const;
  /* Property `local`: stores the universal time of the local time `local`. */
  void SetLocal(const DateTime & local);
};

/* The rule of one time-zone transition, shaped like the Win32 SYSTEMTIME of a time-zone rule:
   with dayOfWeek 0-6, `day` 1-5 names the n-th such weekday of the month (5: the last); with any
   other dayOfWeek, `day` is the day of the month itself. The time is local time: standard time for
   the change to daylight time, daylight time for the change back. */
struct TimeZoneTransition {
  int month;     /* 1-12; 0 = no daylight period (in the daylight rule) */
  int dayOfWeek; /* 0 = Sunday ... 6 = Saturday; anything else: `day` is a day of the month */
  int day;       /* week number 1-5, or a day of the month */
  int hour;
  int minute;
};

/* The time-zone rules: universal = local + bias + standardBias (or daylightBias) minutes. */
struct TimeZoneRules {
  int bias;                        /* minutes */
  int standardBias;                /* minutes added in standard time */
  int daylightBias;                /* minutes added in daylight time */
  TimeZoneTransition standardDate; /* the change back to standard time */
  TimeZoneTransition daylightDate; /* the change to daylight time */
};

/* Installs time-zone rules used instead of the operating system's (a copy is kept); null goes
   back to the operating system's zone. For tests. */
void SetTimeZoneRules(const TimeZoneRules * rules);

/* The current local date and time as a clock for tests gives it. */
typedef void (*LocalClock)(DateTime & now);
/* Installs a clock that DateTime::GetLocalTime reads instead of the operating system's; null goes
   back to the operating system's clock. For tests. */
void SetLocalClock(LocalClock clock);

/* Universal time of a local `SecSince1970` (the property `global` of SecSince1970), by the rules
   in force at that date. Without readable or consistent rules, only the zone's bias is applied. */
SecSince1970 LocalToUniversal(SecSince1970 local);
/* Local time of a universal `SecSince1970` (the property `local` of SecSince1970). */
SecSince1970 UniversalToLocal(SecSince1970 universal);

/* Orders two instants; an unset (0) value equals anything. -1, 0 or 1. */
int CompareSecSince1970(SecSince1970 a, SecSince1970 b);
int CompareTimeStamp32(TimeStamp32 a, TimeStamp32 b);

/* Room a date-and-time text needs; the standard text methods assume a tempString this long. */
constexpr int DATE_TIME_STRING_SIZE = 256;

/* Writes "Fri Mar  8  2:05:09 PM 2024" (local short names, the 12-hour clock) into `buffer` of
   `size` bytes, cut when longer; an empty text when year, month, day, hour, minute and second are
   all 0, or when a field lies outside its range (weekday, month, day 1-31, hour 0-23, minute and
   second 0-59, a year before 0), as ParseDateTime would not read it back. Answers `buffer` (null
   for a null buffer). */
char * PrintDateTime(const DateTime & dateTime, char * buffer, int size);
/* The printed form of an instant, broken down without time zone (a TimeStamp32 widened as a signed
   32-bit value, so values of 2^31 and above print as dates before 1970). */
char * PrintSecSince1970(SecSince1970 seconds, char * buffer, int size);
char * PrintTimeStamp32(TimeStamp32 seconds, char * buffer, int size);
/* Writes a duration as days, hours, minutes and two-digit seconds joined by colons, leaving out
   zero days and hours: 59 s is "0:59", 3725 s "1:2:05", a day and 5 s "1:0:05". */
char * PrintTime(Time time, char * buffer, int size);

/* Parses a date and time typed by a person: weekday and month names, a time with colons followed
   or not by am or pm, a date with / or - (read as ParseDate reads it), a year (a number above 31
   or one of four digits or more, as "0009") and a day; a weekday alone means its next occurrence
   after today at the current time of day; today, now, tomorrow and yesterday (or their
   translations); an empty text empties every field. Answers whether `dateTime` holds a date (day
   not 0) afterwards; a null text, a number beyond int or a time outside 0:00:00-23:59:59 answers
   false and changes nothing. */
bool ParseDateTime(DateTime & dateTime, const char * text);

/* Registers Time, Seconds, SecSince1970, TimeStamp32, TimeStamp, DayOfTheWeek and DateTime with
   their members, properties, methods and text methods, and the defines EPOCH_YEAR and
   EPOCH_WEEKDAY, into `module`. */
bool RegisterDateTimeModule(zovra::com::Module * module);

}  // namespace zovra::sys
