/* Calendar dates, months and the weekday and month names.
 *
 * `Date` is the calendar date that forms, list boxes, settings and the DICOM date values show and
 * accept; `Month` is its 0-based month (january 0). This module also holds the calendar tables
 * every date computation of the system uses (proleptic Gregorian leap years, days before each month,
 * days in each month), the day count from 1970 to a year, and the eight arrays of weekday and month
 * names, in English and in the user's language, that the date and time types (system/dateTime.h)
 * print and parse with too.
 *
 * Two services arrive later and plug in here through hooks: translated names come from the
 * translation catalogues (SetDateTextTranslator; until then every "local" name is the English one),
 * and the letter and digit classes of characters beyond ASCII come from the Unicode data
 * (SetDateCharClassifier; until then only ASCII letters and digits make words, as when the Unicode
 * data has not been read).
 */
#pragma once

#include <cstdint>

#include "object/registry/records.h"
#include "object/form/runtime.h"
#include "object/core/types.h"

namespace zovra::sys {

/* ORDER Month: the registered values. */
enum Month : int32_t {
  january = 0,
  february = 1,
  march = 2,
  april = 3,
  may = 4,
  june = 5,
  july = 6,
  august = 7,
  september = 8,
  october = 9,
  november = 10,
  december = 11
};

/* Defined with the date and time types (system/dateTime.h). */
enum DayOfTheWeek : int32_t;

/* A calendar date. Registered as a struct class with these members in this order. A day or a
   year of 0 means no date. */
struct Date {
  int32_t year; /* the year; 0 = no date */
  Month month;  /* 0-based month */
  int32_t day;  /* 1-based day of the month; 0 = no date */

  /* The weekday of the date, sunday 0 to saturday 6 (the registered property `dayOfTheWeek`). */
  DayOfTheWeek GetDayOfTheWeek() const;
};

/* Room a date text needs: the standard text methods assume a tempString at least this long (their
   callers hand buffers of 1024 bytes). */
constexpr int DATE_STRING_SIZE = 256;
/* Longest word a date text is split into, its terminating zero included. */
constexpr int DATE_WORD_SIZE = 256;

/* Gregorian leap years, applied to every year. */
bool IsLeapYear(int year);

/* Days before each month, with the length of the year as the 13th entry: [leap][month]. */
extern const int daysBeforeMonth[2][13];
/* Days in each month: [leap][month]. */
extern const int daysInMonth[2][12];

/* Days in `month` (0-11) of `year`. */
int DaysInMonth(int year, Month month);

/* Days from 1970-01-01 to January 1 of `year` (negative before 1970). */
int64 DaysBeforeYear(int year);

/* Days from 1970-01-01 to a date. A month outside 0-11 moves the year (12 is January of the next
   year, -1 December of the one before); a day outside its month carries over. */
int64 DaysFromEpoch(int year, int month, int day);

/* Weekday of a date, sunday 0 to saturday 6 (1970-01-01 is a Thursday, 4); out-of-range months and
   days carry over as in DaysFromEpoch. */
int DayOfTheWeekOf(int year, Month month, int day);

/* ORDER DayOfTheWeek, ORDER Month: the English names. */
extern const char * const weekDayNames[7];
extern const char * const monthNames[12];
extern const char * const shortWeekDayNames[7];
extern const char * const shortMonthNames[12];
/* The names in the user's language. They point at the English names until
   CreateDateModuleInstances translates them, and again after DestroyDateModuleInstances. */
extern const char * localWeekDayNames[7];
extern const char * localMonthNames[12];
extern const char * localShortWeekDayNames[7];
extern const char * localShortMonthNames[12];

/* Translation of one of this module's texts: answers the translation of `text` (looked up as
   `textAndContext`, the context, the byte 0x04 and the text, when that is not null), or `text`
   itself when there is none. The answer must stay valid until the next translator is set. */
typedef const char * (*DateTextTranslator)(const char * text, const char * textAndContext);
/* Installs the translator the translation catalogues provide; null restores English. Takes effect
   for the name arrays at the next CreateDateModuleInstances, for relative words at once. */
void SetDateTextTranslator(DateTextTranslator translator);
/* `text` through the installed translator (itself without one). */
const char * TranslateDateText(const char * text, const char * textAndContext = nullptr);

/* What a character is to the word splitter of date texts. */
enum class DateCharKind { other, letter, digit };
/* Classification of one code point (the Unicode data's letter and number categories). */
typedef DateCharKind (*DateCharClassifier)(unichar ch);
/* Installs the classifier the Unicode data provides; null restores the built-in one, which knows
   the ASCII letters and digits only and treats every other character as a separator. */
void SetDateCharClassifier(DateCharClassifier classifier);

/* Builds the four local name arrays, in the order long weekdays, long months, short weekdays,
   short months ("May" is looked up with the contexts "LongMonthNames" and "ShortMonthNames").
   A missing translation gives the English text. */
void CreateDateModuleInstances();
/* Releases the local name arrays; they fall back to the English names. */
void DestroyDateModuleInstances();

/* Words of date texts (names, relative words, am and pm) compare ASCII case-insensitively. */
bool DateWordEquals(const char * a, const char * b);

/* The month whose name equals `text` ASCII case-insensitively, trying for each month in turn its
   local short, local long, short and long name. False (month unchanged) for null or no match. */
bool ParseMonth(Month & month, const char * text);

/* The local name of `month`; null when it lies outside 0-11. */
const char * MonthText(Month month);

/* Writes "Friday, March  8, 2024" (local names; the day padded to two places, the year to four
   digits, so that "0043" reads back as 43 and not as a two-digit year of this century) into
   `buffer` of `size` bytes, cut when longer; an empty text when the month lies outside 0-11, the
   day outside its month or the year outside 1-999999999, as ParseDate would not read it back. Answers
   `buffer`; null for a null buffer. */
char * PrintDate(const Date & date, char * buffer, int size);

/* Parses a typed date: the relative words today, now, tomorrow and yesterday (or their
   translations); numbers and month names in the orders people write them (2024-03-08,
   03/08/2024, March 8, 2024, 8 March 2024; a month-first reading wins over a day-first one, so
   8/3/2024 is August 3; a year comes first only when written with two characters or more, so
   1/2/20 is January 2, 2020); two numbers or a month name and one number mean the current year; a
   two-digit year is taken in the hundred years around the current one. An empty text gives the
   empty date. False, `date` unchanged, for null, for a text that fits no form, for a day that
   does not exist in its month (a day of 0 with a month name included), for a year of 0 and for a
   number of ten digits or more. */
bool ParseDate(Date & date, const char * text);

/* Registers Month and Date with their members, property and text methods into `module`. */
bool RegisterDateModule(zovra::com::Module * module);

}  // namespace zovra::sys
