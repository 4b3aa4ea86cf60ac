/* The Unicode module's text conversions: UTF-8 to ISO-8859-1, UTF-8 to UTF-16 with a byte limit
 * (checked and allocated, or unchecked into a buffer), and big-endian UTF-16 to UTF-8.
 *
 * Each reads only what it is given: a byte is read only while it is inside the byte limit and no
 * 0 came before it, and a word only while no 0 word came before it. A sequence cut by the limit
 * or the terminator ends the conversion (or, for the checked one, makes the input invalid).
 */
#include "object/memory/memory.h"
#include "object/text/textConversion.h"
#include "system/unicode.h"

namespace zovra::sys {

namespace {

constexpr unichar minimumOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};

/* The length a lead byte announces (1 for ASCII and a stray continuation byte, 0 for 11111xxx),
   and the bits it keeps. */
int LeadLength(byte lead, unichar * bits) {
  if (lead < 0xC0) {
    *bits = lead & 0x7F;
    return 1;
  }
  if (lead < 0xE0) {
    *bits = lead & 0x1F;
    return 2;
  }
  if (lead < 0xF0) {
    *bits = lead & 0x0F;
    return 3;
  }
  *bits = lead & 0x07;
  return lead < 0xF8 ? 4 : 0;
}

/* UTF-8 of a code point up to 0x1FFFFF (surrogates in their own three-byte form) into `out`;
   answers its length. */
int EncodeUTF8(unichar c, byte * out) {
  if (c < 0x80) {
    out[0] = (byte)c;
    return 1;
  }
  if (c < 0x800) {
    out[0] = (byte)(0xC0 | (c >> 6));
    out[1] = (byte)(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = (byte)(0xE0 | (c >> 12));
    out[1] = (byte)(0x80 | ((c >> 6) & 0x3F));
    out[2] = (byte)(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = (byte)(0xF0 | (c >> 18));
  out[1] = (byte)(0x80 | ((c >> 12) & 0x3F));
  out[2] = (byte)(0x80 | ((c >> 6) & 0x3F));
  out[3] = (byte)(0x80 | (c & 0x3F));
  return 4;
}

uint16 BigEndianWord(const uint16 * word) {
  const byte * bytes = reinterpret_cast<const byte *>(word);
  return (uint16)((bytes[0] << 8) | bytes[1]);
}

}  // namespace

int UTF8toISO8859_1(const char * source, char * dest, int max) {
  if (!dest || max <= 0) return 0;
  int written = 0;
  while (source && written < max - 1) {
    int length = 0;
    const unichar ch = UTF8GetChar(source, &length);
    if (!ch) break;
    dest[written++] = ch <= 0xFF ? (char)ch : '?';
    source += length;
  }
  dest[written] = '\0';
  return written;
}

uint16 * UTF8toUTF16Len(const char * source, int byteCount, int * wordCount) {
  int ignored = 0;
  if (!wordCount) wordCount = &ignored;
  *wordCount = 0;
  if (!source) return nullptr;
  if (byteCount < 0) byteCount = 0;
  uint16 * dest = static_cast<uint16 *>(eSystem_New((uint)(((size_t)byteCount + 1) * sizeof(uint16))));
  if (!dest) return nullptr;
  const byte * bytes = reinterpret_cast<const byte *>(source);
  int at = 0, written = 0;
  while (at < byteCount && bytes[at]) {
    unichar c = 0;
    const int length = LeadLength(bytes[at], &c);
    bool valid = length > 0 && at + length <= byteCount;
    for (int i = 1; valid && i < length; i++) {
      const byte next = bytes[at + i];
      valid = next && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    valid = valid && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF && c >= minimumOfLength[length];
    if (!valid) {
      dest[0] = 0;
      *wordCount = 0;
      return dest;
    }
    if (c <= 0xFFFF) {
      dest[written++] = (uint16)c;
    } else {
      dest[written++] = (uint16)((c >> 10) + LEAD_OFFSET);
      dest[written++] = (uint16)(0xDC00 | (c & 0x3FF));
    }
    at += length;
  }
  dest[written] = 0;
  /* The bytes after an early 0, the 0 included, count as characters too. */
  *wordCount = written + (byteCount - at);
  return dest;
}

int UTF8toUTF16BufferLen(const char * source, uint16 * dest, int max, int len) {
  if (!source || !dest) return 0;
  if (max < 0) max = 0;
  const byte * bytes = reinterpret_cast<const byte *>(source);
  int at = 0, written = 0;
  while (at < len && bytes[at]) {
    unichar c = 0;
    int length = LeadLength(bytes[at], &c);
    if (!length) length = 4; /* 11111xxx: four bytes, taken as they are */
    bool whole = at + length <= len;
    for (int i = 1; whole && i < length; i++) {
      whole = bytes[at + i] != 0;
      c = (c << 6) | (bytes[at + i] & 0x3F);
    }
    if (!whole) break;
    if (c <= 0xFFFF) {
      if (written >= max) break;
      dest[written++] = (uint16)c;
    } else {
      if (written >= max - 1) break;
      dest[written++] = (uint16)((c >> 10) + LEAD_OFFSET);
      dest[written++] = (uint16)(0xDC00 | (c & 0x3FF));
    }
    at += length;
  }
  dest[written] = 0;
  return written;
}

int UTF16BEtoUTF8Buffer(const uint16 * source, byte * dest, int max) {
  if (!dest || max <= 0) return 0;
  int written = 0;
  for (const uint16 * p = source; p && BigEndianWord(p);) {
    unichar c = BigEndianWord(p++);
    if (c >= 0xD800 && c <= 0xDBFF) {
      /* A trail is read only when one follows; otherwise the next word is read on its own. */
      const unichar trail = BigEndianWord(p);
      if (trail >= 0xDC00 && trail <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (trail - 0xDC00);
        p++;
      }
    }
    byte encoded[4];
    const int length = EncodeUTF8(c, encoded);
    if (written + length >= max) break;
    for (int i = 0; i < length; i++) dest[written++] = encoded[i];
  }
  dest[written] = 0;
  return written;
}

}  // namespace zovra::sys
