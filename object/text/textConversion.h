/* Core text conversions: UTF-8, UTF-16, UTF-32 and ISO-8859-1.
 *
 * Text inside the system is UTF-8; file names, window texts and the command line cross to Win32 as
 * UTF-16, and old stored texts may be ISO-8859-1. These are the conversions the object-system core
 * offers for that, registered as global functions of zovra::sys. The wider Unicode services
 * (character categories, the other conversions) live with the system services.
 *
 * Buffer limits (`max`) count the terminating zero: a conversion into a buffer of `max` bytes or
 * units never writes more than `max` of them, the zero included, and with `max` 0 writes nothing.
 * A character is written whole or not at all. None of them reads past a source's terminating zero.
 */
#pragma once

#include "object/core/types.h"

namespace zovra::sys {

using zovra::com::byte;
using zovra::com::uint16;
using zovra::com::unichar;

/* Surrogate arithmetic: a code point c above 0xFFFF is the lead unit (c >> 10) + LEAD_OFFSET and
   the trail unit 0xDC00 + (c & 0x3FF); a lead L and a trail T give the code point
   (L << 10) + T + SURROGATE_OFFSET. */
constexpr int LEAD_OFFSET = 0xD800 - (0x10000 >> 10);
constexpr int SURROGATE_OFFSET = 0x10000 - (0xD800 << 10) - 0xDC00;

/* True when `source` is well-formed UTF-8: no stray continuation byte, no 5- or 6-byte lead, no
   sequence cut short, no overlong form, no surrogate and nothing above 0x10FFFF. Null is valid. */
bool UTF8Validate(const char * source);

/* The first character of `string`, checked as by UTF8Validate; its byte count goes to `numBytes`
   when given. The end of the text or an invalid sequence gives 0 with a count of 0. */
unichar UTF8GetChar(const char * string, int * numBytes);

/* ISO-8859-1 to UTF-8 into `dest` of `max` bytes; answers the bytes written, zero excluded. */
int ISO8859_1toUTF8(const char * source, char * dest, int max);

/* UTF-16 to UTF-8 into `dest` of `max` bytes; answers the bytes written, zero excluded. */
int UTF16toUTF8Buffer(const uint16 * source, byte * dest, int max);

/* UTF-8 to UTF-16 into `dest` of `max` units; answers the units written, zero excluded. The input
   is not checked: sequence lengths come from the lead bytes alone. A null source writes nothing. */
int UTF8toUTF16Buffer(const char * source, uint16 * dest, int max);

/* At most `count` code points of `source` (fewer when a zero comes first) to UTF-8 into `dest` of
   `max` bytes; answers the bytes written, zero excluded. */
int UTF32toUTF8Len(const unichar * source, int count, byte * dest, int max);

/* A new UTF-16 copy of `source` from the pooled allocator (released with eSystem_Delete), with its
   unit count, zero excluded, in `wordCount` when given. Null for null or when memory fails. */
uint16 * UTF8toUTF16(const char * source, int * wordCount);

/* A new UTF-8 copy of `source` from the pooled allocator (released with eSystem_Delete). A leading
   byte-order mark is dropped; a swapped one (0xFFFE) makes the rest be read byte-swapped. Null for
   null or when memory fails. */
char * UTF16toUTF8(const uint16 * source);

}  // namespace zovra::sys
