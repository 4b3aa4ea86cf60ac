/* The clock, sleeping and random numbers.
 *
 * GetTime is the millisecond tick count of the operating system in seconds: it starts near 0 when
 * the system starts and wraps after 2^32 milliseconds (about 49.7 days), so a difference of two
 * readings is wrong across a wrap, and a deadline set just before it is not reached for another
 * 49.7 days. Every interval (time-outs, deadlines, timers, polls) is measured on GetTimeMonotonic,
 * which never wraps; GetTime is kept for the published function only. GetRandom draws from the C
 * runtime's generator, which RandomSeed seeds; both share its state and are not reentrant.
 */
#pragma once

#include "object/registry/records.h"
#include "system/dateTime.h"

namespace zovra::sys {

/* The operating system's millisecond tick count divided by 1000: seconds since it started,
   wrapping after 2^32 ms. */
Time GetTime();

/* Seconds from a fixed but unspecified start (the performance counter): never wraps and never goes
   back, so differences of two readings are always right. Use it for intervals. */
Time GetTimeMonotonic();

/* Moves GetTime and GetTimeMonotonic ahead by `milliseconds`, as if the machine had been running
   that much longer (never back): lets a test put the tick count's wrap inside a wait. */
void SkipClocksAhead(uint32_t milliseconds);

/* Suspends the calling thread for `seconds` (truncated to whole milliseconds). A zero or negative
   duration returns at once. */
void Sleep(Seconds seconds);

/* Seeds the generator behind GetRandom. */
void RandomSeed(uint seed);

/* A number from lo to hi, both included (lo when hi < lo): lo + (hi - lo + 1) x r / 32768 rounded
   down, r being 15 random bits, so a range wider than 32768 values is covered with gaps. */
int GetRandom(int lo, int hi);

/* The arithmetic of GetRandom for a given draw r (0-32767): always within lo..hi. */
int RandomInRange(int lo, int hi, int r);

/* Registers the functions GetTime, GetTimeMonotonic, Sleep, RandomSeed and GetRandom into
   `module`. */
bool RegisterClockModule(zovra::com::Module * module);

}  // namespace zovra::sys
