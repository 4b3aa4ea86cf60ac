/* Core text conversions: UTF-8, UTF-16, UTF-32 and ISO-8859-1.
 *
 * Two UTF-8 decoders live here. The strict one (UTF8Validate, UTF8GetChar) refuses anything that is
 * not well-formed. The loose one (UTF8toUTF16Buffer, UTF8toUTF16) trusts the lead byte for the
 * length and takes the low bits of whatever follows, so that any byte string converts to something.
 *
 * Choices where well-formedness cannot be assumed:
 * - An unpaired surrogate in UTF-16 (a lead not followed by a trail, or a lone trail) is written in
 *   its 3-byte form (ED A0 80 for 0xD800). The loose decoder turns that form back into the same
 *   unit, so a Win32 file name holding such a unit survives the trip through UTF-8; UTF8Validate
 *   refuses it, as it refuses every surrogate.
 * - A UTF-8 sequence cut short by the terminating zero becomes one U+FFFD and the text ends there:
 *   the bytes after its lead are never looked at past the zero.
 */
#include "object/text/textConversion.h"

#include <climits>
#include <cstring>

#include "object/memory/memory.h"

namespace zovra::sys {

using zovra::com::uint;

static const unichar replacementChar = 0xFFFD;

/* Smallest value of a sequence of 2, 3 and 4 bytes; anything below is overlong. */
static const unichar minimumOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};

static bool IsLeadSurrogate(unichar ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
static bool IsTrailSurrogate(unichar ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

/* Writes `ch` in UTF-8 into `out` (room for 4 bytes) and answers the byte count. Values above
   0xFFFF always take four bytes, keeping their low 21 bits. */
static int EncodeUTF8(unichar ch, byte * out) {
  if (ch < 0x80) {
    out[0] = (byte)ch;
    return 1;
  }
  if (ch < 0x800) {
    out[0] = (byte)(0xC0 | (ch >> 6));
    out[1] = (byte)(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch <= 0xFFFF) {
    out[0] = (byte)(0xE0 | (ch >> 12));
    out[1] = (byte)(0x80 | ((ch >> 6) & 0x3F));
    out[2] = (byte)(0x80 | (ch & 0x3F));
    return 3;
  }
  out[0] = (byte)(0xF0 | ((ch >> 18) & 0x07));
  out[1] = (byte)(0x80 | ((ch >> 12) & 0x3F));
  out[2] = (byte)(0x80 | ((ch >> 6) & 0x3F));
  out[3] = (byte)(0x80 | (ch & 0x3F));
  return 4;
}

/* Strict decoder: the byte count of the well-formed character at `s` with its value in `ch`, or 0
   at the end of the text or for an invalid sequence. */
static int DecodeStrict(const byte * s, unichar * ch) {
  byte lead = s[0];
  if (!lead) return 0;
  int length;
  unichar value;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if (lead < 0xC0)
    return 0; /* stray continuation byte */
  else if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead < 0xF8) {
    length = 4;
    value = lead & 0x07;
  } else
    return 0; /* 5- and 6-byte forms are not UTF-8 */

  /* A zero is no continuation byte, so a cut-short sequence stops here without reading on. */
  for (int i = 1; i < length; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (s[i] & 0x3F);
  }
  if (value < minimumOfLength[length] && length > 1) return 0;
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  if (value > 0x10FFFF) return 0;
  *ch = value;
  return length;
}

/* Loose decoder: the character at `s` (not at the end of the text) with its byte count in
   `numBytes`. A stray continuation byte stands for its low 7 bits; leads from 0xF0 up take four
   bytes; following bytes give their low 6 bits whatever their top bits. */
static unichar DecodeLoose(const byte * s, int * numBytes) {
  byte lead = s[0];
  int length;
  unichar value;
  if (lead < 0xC0) {
    length = 1;
    value = lead & 0x7F;
  } else if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
  } else {
    length = 4;
    value = lead & 0x07;
  }

  for (int i = 1; i < length; i++) {
    if (!s[i]) {
      *numBytes = i;
      return replacementChar;
    }
    value = (value << 6) | (s[i] & 0x3F);
  }
  *numBytes = length;
  return value;
}

bool UTF8Validate(const char * source) {
  if (!source) return true;
  const byte * s = (const byte *)source;
  while (*s) {
    unichar ch;
    int length = DecodeStrict(s, &ch);
    if (!length) return false;
    s += length;
  }
  return true;
}

unichar UTF8GetChar(const char * string, int * numBytes) {
  unichar ch = 0;
  int length = string ? DecodeStrict((const byte *)string, &ch) : 0;
  if (!length) ch = 0;
  if (numBytes) *numBytes = length;
  return ch;
}

int ISO8859_1toUTF8(const char * source, char * dest, int max) {
  if (!dest || max <= 0) return 0;
  int written = 0;
  for (const byte * s = (const byte *)source; s && *s; s++) {
    byte b = *s;
    byte sequence[3];
    int length;
    if (b < 0x80) {
      sequence[0] = b;
      length = 1;
    } else if (b == 0x96) {
      /* Deliberately a dash (U+2012) rather than the control character: stored texts were
         converted this way and must keep converting alike. */
      sequence[0] = 0xE2;
      sequence[1] = 0x80;
      sequence[2] = 0x92;
      length = 3;
    } else {
      sequence[0] = (byte)(0xC0 | (b >> 6));
      sequence[1] = (byte)(0x80 | (b & 0x3F));
      length = 2;
    }
    if (written + length >= max) break; /* the character and the zero must both fit */
    memcpy(dest + written, sequence, length);
    written += length;
  }
  dest[written] = 0;
  return written;
}

/* The unit at `s`, byte-swapped when the text was marked as the other byte order. */
static unichar ReadUnit(const uint16 * s, bool swapped) {
  uint16 unit = *s;
  return swapped ? (unichar)(uint16)((unit >> 8) | (unit << 8)) : unit;
}

/* UTF-16 to UTF-8, shared by the buffer and the heap conversion. A lead surrogate joins only with
   a trail that follows it (the unit after a non-zero unit is at worst the terminator, so looking at
   it is safe); any other surrogate is written alone in its 3-byte form. */
static int UTF16toUTF8Units(const uint16 * source, bool swapped, byte * dest, int max) {
  if (!dest || max <= 0) return 0;
  int written = 0;
  while (source && *source) {
    unichar ch = ReadUnit(source, swapped);
    int used = 1;
    if (IsLeadSurrogate(ch)) {
      unichar trail = ReadUnit(source + 1, swapped);
      if (IsTrailSurrogate(trail)) {
        ch = (unichar)((int)(ch << 10) + (int)trail + SURROGATE_OFFSET);
        used = 2;
      }
    }
    byte sequence[4];
    int length = EncodeUTF8(ch, sequence);
    if (written + length >= max) break;
    memcpy(dest + written, sequence, length);
    written += length;
    source += used;
  }
  dest[written] = 0;
  return written;
}

int UTF16toUTF8Buffer(const uint16 * source, byte * dest, int max) {
  return UTF16toUTF8Units(source, false, dest, max);
}

int UTF8toUTF16Buffer(const char * source, uint16 * dest, int max) {
  if (!source || !dest || max <= 0) return 0;
  const byte * s = (const byte *)source;
  int written = 0;
  while (*s) {
    int length;
    unichar ch = DecodeLoose(s, &length);
    if (ch <= 0xFFFF) {
      if (written + 1 >= max) break;
      dest[written++] = (uint16)ch;
    } else {
      if (written + 2 >= max) break;
      dest[written++] = (uint16)((ch >> 10) + LEAD_OFFSET);
      dest[written++] = (uint16)(0xDC00 + (ch & 0x3FF));
    }
    s += length;
  }
  dest[written] = 0;
  return written;
}

int UTF32toUTF8Len(const unichar * source, int count, byte * dest, int max) {
  if (!dest || max <= 0) return 0;
  int written = 0;
  for (int i = 0; source && i < count && source[i]; i++) {
    byte sequence[4];
    int length = EncodeUTF8(source[i], sequence);
    if (written + length >= max) break;
    memcpy(dest + written, sequence, length);
    written += length;
  }
  dest[written] = 0;
  return written;
}

uint16 * UTF8toUTF16(const char * source, int * wordCount) {
  if (wordCount) *wordCount = 0;
  if (!source) return nullptr;
  size_t length = strlen(source);
  /* Every byte gives at most one unit (a 4-byte sequence gives two), so length + 1 units hold the
     text and its zero. */
  if (length >= INT_MAX / 2) return nullptr;
  uint16 * result = (uint16 *)eSystem_New((uint)(2 * length + 2));
  if (!result) return nullptr;
  int count = UTF8toUTF16Buffer(source, result, (int)length + 1);
  if (wordCount) *wordCount = count;
  return result;
}

char * UTF16toUTF8(const uint16 * source) {
  if (!source) return nullptr;
  size_t units = 0;
  while (source[units]) units++;
  /* A unit gives at most 3 bytes (a surrogate pair 4 for its two units). */
  if (units >= INT_MAX / 3) return nullptr;
  int size = (int)(3 * units + 1);

  bool swapped = false;
  if (source[0] == 0xFEFF)
    source++;
  else if (source[0] == 0xFFFE) {
    source++;
    swapped = true;
  }
  byte * result = (byte *)eSystem_New((uint)size);
  if (!result) return nullptr;
  int length = UTF16toUTF8Units(source, swapped, result, size);
  byte * exact = (byte *)eSystem_Renew(result, (uint)(length + 1));
  return (char *)(exact ? exact : result);
}

}  // namespace zovra::sys
