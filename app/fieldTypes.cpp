/* NonZero, MonthInt, DayInt and TimeOnly: reading and showing the form's typed values. */
#include "app/fieldTypes.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "object/text/stringUtilities.h"

namespace zovra::app {

namespace {

/* A decimal number at the start of `text` (blanks and a sign allowed), saturated to the int
   range; false when no digit was read. */
bool ReadInt(const char * text, int * value) {
  // strtoll skips leading blanks and takes a sign. end == text means no digit was read, and
  // `*value` is then left untouched.
  if (!text) return false;
  char * end = nullptr;
  errno = 0;
  const long long n = strtoll(text, &end, 10);
  if (end == text) return false;
  *value = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : (int)n;
  return true;
}

// On failure 0 is stored, the "none" value of these types. For example, month "13" stores 0 and
// returns false.
bool ReadInRange(int * value, const char * string, int low, int high) {
  int n = 0;
  if (ReadInt(string, &n) && n >= low && n <= high) {
    *value = n;
    return true;
  }
  *value = 0;
  return false;
}

bool EqualIgnoringCase(const char * a, const char * b) {
  // OR-ing 0x20 folds ASCII capitals onto lower case. Equal only when both texts end together.
  for (; *a && *b; a++, b++)
    if ((*a | 0x20) != (*b | 0x20)) return false;
  return *a == *b;
}

// Only `text` is folded, so `part` must be lower case, as the "am" and "pm" passed here are.
bool ContainsIgnoringCase(const char * text, const char * part) {
  const size_t n = strlen(part);
  for (; *text; text++) {
    size_t i = 0;
    while (i < n && text[i] && (text[i] | 0x20) == part[i]) i++;
    if (i == n) return true;
  }
  return false;
}

constexpr int maxTimeTokens = 20;

}  // namespace

const char * NonZero_OnGetString(Class *, const int * value, char * tempString, void *, bool *) {
  // 0 is shown as an empty text.
  if (*value)
    snprintf(tempString, zovra::sys::MAX_F_STRING, "%d", *value);
  else
    tempString[0] = '\0';
  return tempString;
}

bool NonZero_OnGetDataFromString(Class *, int * value, const char * string) {
  int n = 0;
  const bool read = ReadInt(string, &n);
  *value = read ? n : 0;
  return read;
}

bool MonthInt_OnGetDataFromString(Class *, int * value, const char * string) {
  return ReadInRange(value, string, 1, 12);
}

bool DayInt_OnGetDataFromString(Class *, int * value, const char * string) { return ReadInRange(value, string, 1, 31); }

const char * TimeOnly_OnGetString(Class *, const zovra::sys::DateTime * time, char * tempString, void *, bool *) {
  // day 0 means no time is set, which is shown as empty.
  if (!time->day) {
    tempString[0] = '\0';
    return tempString;
  }
  int hour = time->hour;
  const char * half = "AM";
  // For example, hour 13 shows " 1:..PM", 12 shows "12:..PM", and 0 shows "12:..AM".
  if (hour > 12) {
    hour -= 12;
    half = "PM";
  } else if (hour == 12) {
    half = "PM";
  } else if (hour == 0) {
    hour = 12;
  }
  snprintf(tempString, zovra::sys::MAX_F_STRING, "%2d:%02d:%02d %s", hour, time->minute, time->second, half);
  return tempString;
}

bool TimeOnly_OnGetDataFromString(Class *, zovra::sys::DateTime * time, const char * string) {
  const std::string copy = string ? string : "";
  std::string split = copy;
  time->day = 0;

  char * tokens[maxTimeTokens];
  int count = 0;
  // Separators (' ', ':', 'h') are overwritten with '\0' inside `split`, so each token is a C
  // string pointing into it. Tokens past maxTimeTokens are dropped.
  for (char * p = split.data(); *p && count < maxTimeTokens;) {
    while (*p == ' ' || *p == ':' || *p == 'h') *p++ = '\0';
    if (!*p) break;
    tokens[count++] = p;
    while (*p && *p != ' ' && *p != ':' && *p != 'h') p++;
    if (*p) *p++ = '\0';
  }

  /* The hour is kept wider than an int so that a huge typed hour stays out of range. */
  long long hour = -1;
  int minute = 0, second = 0;
  bool am = false, pm = false;
  int field = 0;
  for (int i = 0; i < count; i++) {
    const char * token = tokens[i];
    if (EqualIgnoringCase(token, "am")) {
      am = true;
    } else if (EqualIgnoringCase(token, "pm")) {
      pm = true;
    } else {
      // Tokens other than "am"/"pm" fill hour, minute and second in turn; a fourth and later are
      // ignored. An unreadable minute or second becomes 0.
      switch (field++) {
      case 0: {
        char * end = nullptr;
        const unsigned long long n = strtoull(token, &end, 10);
        /* a negative or huge hour stays out of range whatever half of the day follows */
        if (end != token) hour = n > 1000 || token[strspn(token, " \t")] == '-' ? 1000 : (long long)n;
        time->day = 1;
        break;
      }
      case 1:
        if (!ReadInt(token, &minute)) minute = 0;
        break;
      case 2:
        if (!ReadInt(token, &second)) second = 0;
        break;
      default: break;
      }
    }
    // The last token may carry the half as a suffix: "3:15pm" splits into "3" and "15pm", ReadInt
    // takes 15, and pm makes hour 15.
    if (i == count - 1) {
      if (ContainsIgnoringCase(token, "am"))
        am = true;
      else if (ContainsIgnoringCase(token, "pm"))
        pm = true;
    }
  }

  // "12 am" becomes hour 0, "3 pm" becomes 15, and 24 wraps to 0. Hours of 12 and above are left
  // alone by pm.
  if (hour == 12 && am)
    hour = 0;
  else if (pm && hour >= 0 && hour <= 11)
    hour += 12;
  else if (hour == 24)
    hour = 0;

  // Only the exact text "now" takes the local time; everything parsed above is overwritten.
  if (copy == "now") {
    time->GetLocalTime();
    return true;
  }
  // An empty text, no hour, or a value out of range clears the whole time (day 0) and still
  // returns true; formFields' ReadTypedValue refuses such an all-zero result.
  if (copy.empty() || hour < 0 || hour > 24 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    *time = {};
    return true;
  }
  time->hour = (int)hour;
  time->minute = minute;
  time->second = second;
  return true;
}

void NonZero::Describe(ClassBuilder<NonZero> & c) {
  // Both text directions are registered for NonZero; MonthInt and DayInt register only reading.
  c.OnGetString(NonZero_OnGetString);
  c.OnGetDataFromString(NonZero_OnGetDataFromString);
}

void MonthInt::Describe(ClassBuilder<MonthInt> & c) { c.OnGetDataFromString(MonthInt_OnGetDataFromString); }

void DayInt::Describe(ClassBuilder<DayInt> & c) { c.OnGetDataFromString(DayInt_OnGetDataFromString); }

void TimeOnly::Describe(ClassBuilder<TimeOnly> & c) {
  c.OnGetString(TimeOnly_OnGetString);
  c.OnGetDataFromString(TimeOnly_OnGetDataFromString);
}

}  // namespace zovra::app
