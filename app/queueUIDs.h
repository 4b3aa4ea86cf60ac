/* The UIDs minted when a study is queued.
 *
 * "Added UID": the root, a node component, the date, the time and a millisecond count:
 *   1.1.2.3.5.8.13.21.34.55.<node>.<yyyymmdd>.<hhmmss as a number>.<ms>
 * The time is the local clock's, except that the UIDs of one queue only rise, across runs: the
 * queue database keeps the last one issued, and a study queued within the millisecond of the one
 * before, or after the clock was set back (a fall-back of daylight saving time), takes the last
 * time with the count one higher, past 999 when it must; past MAX_UID_COUNT, the next second.
 * The node is the 32-bit FNV-1a hash of the computer's name (UTF-8), a zero byte and the queue
 * folder, so that two workstations, or two queues of one, queuing in the same second mint
 * different UIDs. The time is hour x 10000 + minute x 100 + second: a UID component has no
 * leading zero. A page's "Image UID" is the "Added UID", a full stop and its page number from 1.
 * At most 60 characters, within the 64 a UID may have (62 when the count passes 999).
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/dateTime.h"

namespace zovra::app {

constexpr size_t UID_SIZE = 65;
constexpr const char * QUEUE_UID_ROOT = "1.1.2.3.5.8.13.21.34.55";
/* The highest count of a moment: an "Image UID" stays within 64 characters. */
constexpr int MAX_UID_COUNT = 99999;

/* The moment in an "Added UID": a local date and time and a count of milliseconds. */
struct UIDTime {
  zovra::sys::DateTime time;
  int milliseconds; /* the clock's, or more than 999 when UIDs of one second rose past it */
};
/* The local time now, to the millisecond. */
UIDTime LocalUIDTime();
/* Where the queue reads the time of a new "Added UID": LocalUIDTime, or a test's clock. */
extern UIDTime (*uidClock)();
/* Whether the UID of `a` sorts before the UID of `b`, moment by moment. */
bool UIDTimeBefore(const UIDTime & a, const UIDTime & b);
/* The moment of the "Added UID" after the one of `last` (null: none issued yet): `now`, or, when
   that is not later, the last one with its count one higher, or the next second's first when the
   count is at MAX_UID_COUNT. */
UIDTime NextUIDTime(const UIDTime & now, const UIDTime * last);
/* The moment the "Added UID" `uid` carries, when FormatAddedUID makes exactly that text of a
   moment with a count up to MAX_UID_COUNT; false for any other text (outside data: the queue
   database). */
bool AddedUIDTime(const char * uid, UIDTime * time);

/* FNV-1a (32 bits) of the computer name, a zero byte and the folder. */
uint32_t QueueNodeNumber(const char * computerName, const char * folder);
/* The computer's name in UTF-8 into `name` (`size` bytes); empty when the system has none. */
void ComputerName(char * name, size_t size);
/* The "Added UID" into `uid` (UID_SIZE bytes). */
void FormatAddedUID(char * uid, uint32_t node, const zovra::sys::DateTime & time, int milliseconds);
/* The "Image UID" of page `page` of the study `addedUID` into `uid` (UID_SIZE bytes). */
void FormatImageUID(char * uid, const char * addedUID, int page);
/* The page number `imageUID` carries when it is an "Image UID" of the study `addedUID` (the
   "Added UID", a full stop and a number from 1 without a leading zero); 0 when it is not one of
   that study's. Both are outside data (the queue database). */
int PageNumberOf(const char * imageUID, const char * addedUID);

}  // namespace zovra::app
