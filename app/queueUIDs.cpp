/* The UIDs minted when a study is queued. */
#include "app/queueUIDs.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

namespace zovra::app {

uint32_t QueueNodeNumber(const char * computerName, const char * folder) {
  // Starts from the FNV-1a offset basis; each byte is XORed in and then multiplied by the FNV
  // prime, wrapping modulo 2^32.
  uint32_t hash = 2166136261u;
  auto add = [&](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
  // A null name or folder hashes as empty. The zero byte between them keeps name "ab" with folder
  // "c" apart from name "a" with folder "bc".
  for (const char * p = computerName ? computerName : ""; *p; p++) add((unsigned char)*p);
  add(0);
  for (const char * p = folder ? folder : ""; *p; p++) add((unsigned char)*p);
  return hash;
}

void ComputerName(char * name, size_t size) {
  wchar_t wide[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  // The name is emptied first, so a failing GetComputerNameW leaves an empty string.
  if (size) name[0] = 0;
  if (!size || !GetComputerNameW(wide, &length)) return;
  // Only the `length` characters the system wrote are converted, into at most size - 1 bytes,
  // which leaves room for the terminator. A result of 0 puts the terminator at the start.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, (int)length, name, (int)size - 1, nullptr, nullptr);
  name[n > 0 ? n : 0] = 0;
}

UIDTime LocalUIDTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  UIDTime t{};
  // SYSTEMTIME months run from 1 to 12 and are stored from 0, which is what the month + 1 in
  // FormatAddedUID expects.
  t.time.year = now.wYear, t.time.month = (zovra::sys::Month)(now.wMonth - 1), t.time.day = now.wDay;
  t.time.hour = now.wHour, t.time.minute = now.wMinute, t.time.second = now.wSecond;
  t.time.dayOfTheWeek = (zovra::sys::DayOfTheWeek)now.wDayOfWeek;
  t.time.FixDayOfYear();
  t.milliseconds = now.wMilliseconds;
  return t;
}

UIDTime (*uidClock)() = LocalUIDTime;

/* What orders two moments as their UIDs name them. */
static auto Key(const UIDTime & t) {
  // Hour, minute and second fold into the one number the UID writes, so 13:05:09 compares as
  // 130509. The tuple then orders year, month, day, that number and the count, in that order.
  return std::make_tuple((int)t.time.year, (int)t.time.month, (int)t.time.day,
                         (int)(t.time.hour * 10000 + t.time.minute * 100 + t.time.second), t.milliseconds);
}

bool UIDTimeBefore(const UIDTime & a, const UIDTime & b) { return Key(a) < Key(b); }

UIDTime NextUIDTime(const UIDTime & now, const UIDTime * last) {
  // With no last UID, or with a clock strictly later than it, the clock's moment is used as it is.
  if (!last || Key(now) > Key(*last)) return now;
  UIDTime next = *last;
  // Example: a last moment of 10:00:00 with count 999, and a clock at that moment or earlier,
  // gives 10:00:00 with count 1000.
  if (next.milliseconds < MAX_UID_COUNT) {
    next.milliseconds++;
    return next;
  }
  // At MAX_UID_COUNT the count cannot rise. Arithmetic in seconds moves the moment to the next
  // second, carrying into the minute, hour and date, and the count restarts at 0.
  next.time.FromSeconds(next.time.ToSeconds() + 1);
  next.milliseconds = 0;
  return next;
}

/* The number of `text` when it is 1 to `most` digits; -1 otherwise. */
static long long DigitsValue(const std::string & text, size_t most) {
  // Only ASCII digits are accepted. The length bound keeps atoll in range: the node's ten digits
  // give at most 9999999999.
  if (text.empty() || text.size() > most || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return atoll(text.c_str());
}

bool AddedUIDTime(const char * uid, UIDTime * time) {
  const size_t rootLength = strlen(QUEUE_UID_ROOT);
  // The UID must start with the root, then have a full stop, and be shorter than UID_SIZE.
  if (!uid || strncmp(uid, QUEUE_UID_ROOT, rootLength) || uid[rootLength] != '.' || strlen(uid) >= UID_SIZE)
    return false;
  /* The node, the date, the time and the count. */
  std::string parts[4];
  size_t count = 0;
  // The rest is split at full stops into at most four parts. A fifth component stops the split at
  // count 4, and the round trip below then refuses the leftover text.
  for (const char * p = uid + rootLength + 1;; p++) {
    if (*p == '.' || !*p) {
      if (++count == 4 || !*p) break;
      continue;
    }
    parts[count] += *p;
  }
  const long long node = DigitsValue(parts[0], 10), date = DigitsValue(parts[1], 8), clock = DigitsValue(parts[2], 6),
                  milliseconds = DigitsValue(parts[3], 5);
  // The date must have exactly eight digits; its month and day are range-checked once they are
  // split out below.
  if (count != 4 || node < 0 || node > 0xFFFFFFFFll || parts[1].size() != 8 || clock < 0 || milliseconds < 0 ||
      milliseconds > MAX_UID_COUNT)
    return false;
  UIDTime t{};
  t.time.year = (int)(date / 10000), t.time.month = (zovra::sys::Month)(date / 100 % 100 - 1);
  t.time.day = (int)(date % 100);
  t.time.hour = (int)(clock / 10000), t.time.minute = (int)(clock / 100 % 100), t.time.second = (int)(clock % 100);
  t.milliseconds = (int)milliseconds;
  if (date / 100 % 100 < 1 || date / 100 % 100 > 12 || t.time.day < 1 || t.time.day > 31 || t.time.hour > 23 ||
      t.time.minute > 59 || t.time.second > 59)
    return false;
  /* Exactly the text FormatAddedUID makes: no leading zero, nothing more. */
  char again[UID_SIZE];
  // Re-formatting refuses a time written with a leading zero: 090507 parses as 90507 but formats
  // as 90507, which differs from the input.
  FormatAddedUID(again, (uint32_t)node, t.time, t.milliseconds);
  if (strcmp(again, uid)) return false;
  t.time.FixDayOfYear();
  *time = t;
  return true;
}

void FormatAddedUID(char * uid, uint32_t node, const zovra::sys::DateTime & t, int milliseconds) {
  snprintf(uid, UID_SIZE, "%s.%u.%d%02d%02d.%d.%d", QUEUE_UID_ROOT, (unsigned)node, (int)t.year, (int)t.month + 1,
           (int)t.day, (int)(t.hour * 10000 + t.minute * 100 + t.second), milliseconds);
}

// Example: an added UID X and page 3 give X.3.
void FormatImageUID(char * uid, const char * addedUID, int page) { snprintf(uid, UID_SIZE, "%s.%d", addedUID, page); }

int PageNumberOf(const char * imageUID, const char * addedUID) {
  // Null input or an empty added UID never matches.
  if (!imageUID || !addedUID || !addedUID[0]) return 0;
  const size_t n = strlen(addedUID);
  // The prefix must be followed by a full stop, so X1.2 is refused for the study X.
  if (strncmp(imageUID, addedUID, n) || imageUID[n] != '.') return 0;
  const char * digits = imageUID + n + 1;
  /* At most nine digits: the number fits an int, and FormatImageUID writes no more. */
  int number = 0, count = 0;
  for (; digits[count] >= '0' && digits[count] <= '9'; count++) {
    // A tenth digit gives 0 rather than an overflowing number.
    if (count == 9) return 0;
    number = number * 10 + (digits[count] - '0');
  }
  // No digits, trailing text or a leading zero give 0: X.12 gives 12, while X.012, X. and X.12a
  // each give 0.
  if (count == 0 || digits[count] || digits[0] == '0') return 0;
  return number;
}

}  // namespace zovra::app
