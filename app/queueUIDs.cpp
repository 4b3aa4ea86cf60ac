/* The UIDs minted when a study is queued. */
#include "app/queueUIDs.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <tuple>

namespace zovra::app {

uint32_t QueueNodeNumber(const char * computerName, const char * folder) {
  uint32_t hash = 2166136261u;
  auto add = [&](unsigned char byte) { hash = (hash ^ byte) * 16777619u; };
  for (const char * p = computerName ? computerName : ""; *p; p++) add((unsigned char)*p);
  add(0);
  for (const char * p = folder ? folder : ""; *p; p++) add((unsigned char)*p);
  return hash;
}

void ComputerName(char * name, size_t size) {
  wchar_t wide[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (size) name[0] = 0;
  if (!size || !GetComputerNameW(wide, &length)) return;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, (int)length, name, (int)size - 1, nullptr, nullptr);
  name[n > 0 ? n : 0] = 0;
}

UIDTime LocalUIDTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  UIDTime t{};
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
  return std::make_tuple((int)t.time.year, (int)t.time.month, (int)t.time.day,
                         (int)(t.time.hour * 10000 + t.time.minute * 100 + t.time.second), t.milliseconds);
}

UIDTime NextUIDTime(const UIDTime & now) {
  static std::mutex lock;
  static bool given = false;
  static UIDTime last{};
  std::lock_guard<std::mutex> hold(lock);
  if (given && Key(now) <= Key(last))
    last.milliseconds++;
  else
    last = now;
  given = true;
  return last;
}

void FormatAddedUID(char * uid, uint32_t node, const zovra::sys::DateTime & t, int milliseconds) {
  snprintf(uid, UID_SIZE, "%s.%u.%d%02d%02d.%d.%d", QUEUE_UID_ROOT, (unsigned)node, (int)t.year, (int)t.month + 1,
           (int)t.day, (int)(t.hour * 10000 + t.minute * 100 + t.second), milliseconds);
}

void FormatImageUID(char * uid, const char * addedUID, int page) { snprintf(uid, UID_SIZE, "%s.%d", addedUID, page); }

int PageNumberOf(const char * imageUID, const char * addedUID) {
  if (!imageUID || !addedUID || !addedUID[0]) return 0;
  const size_t n = strlen(addedUID);
  if (strncmp(imageUID, addedUID, n) || imageUID[n] != '.') return 0;
  const char * digits = imageUID + n + 1;
  /* At most nine digits: the number fits an int, and FormatImageUID writes no more. */
  int number = 0, count = 0;
  for (; digits[count] >= '0' && digits[count] <= '9'; count++) {
    if (count == 9) return 0;
    number = number * 10 + (digits[count] - '0');
  }
  if (count == 0 || digits[count] || digits[0] == '0') return 0;
  return number;
}

}  // namespace zovra::app
