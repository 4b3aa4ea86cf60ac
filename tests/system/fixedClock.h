/* A stopped local clock for the date tests: while a FixedClock lives, DateTime::GetLocalTime
 * answers the date and time it was given, so that texts relative to today parse the same on every
 * run. Only one may live at a time.
 */
#pragma once

#include "system/dateTime.h"

class FixedClock {
 public:
  FixedClock(int year, zovra::sys::Month month, int day, int hour = 0, int minute = 0, int second = 0) {
    now = {};
    now.year = year;
    now.month = month;
    now.day = day;
    now.hour = hour;
    now.minute = minute;
    now.second = second;
    zovra::sys::SetLocalClock(Read);
  }
  ~FixedClock() { zovra::sys::SetLocalClock(nullptr); }
  FixedClock(const FixedClock &) = delete;
  FixedClock & operator=(const FixedClock &) = delete;

 private:
  static void Read(zovra::sys::DateTime & dt) { dt = now; }
  static inline zovra::sys::DateTime now = {};
};
