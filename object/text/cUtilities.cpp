/* Small C-level utilities registered with the object system: memswap, log2i, pow2i, _strtoi64,
 * _strtoui64 and the "snprintf"/"vsnprintf" entries.
 *
 * The number parsers are the system's own rather than the C runtime's, because texts already
 * stored were read by exactly these rules: with base 0 only a lower-case "0x" selects base 16 and
 * a sign forces base 10, arithmetic wraps instead of saturating, and the end position is the first
 * character not taken even when no digit was read.
 */
#include "object/text/cUtilities.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace zovra::com {

void memswap(byte * a, byte * b, uint size) {
  byte buffer[1024];
  while (size) {
    uint chunk = size < sizeof(buffer) ? size : (uint)sizeof(buffer);
    memcpy(buffer, a, chunk);
    memcpy(a, b, chunk);
    memcpy(b, buffer, chunk);
    a += chunk;
    b += chunk;
    size -= chunk;
  }
}

uint log2i(uint number) {
  for (uint i = 0; i < 32; i++)
    if ((1u << i) >= number) return i;
  return 32;
}

uint pow2i(uint number) { return 1u << (log2i(number) & 31); }

/* Value of the digit character c, or -1 for anything else. */
static int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

/* The steps both parsers share; the value comes back unsigned, already multiplied by the sign
   (modulo 2^64), for the caller to take as signed or unsigned. */
static uint64 ParseInteger(const char * string, char ** endString, int base) {
  if (!string) {
    if (endString) *endString = nullptr;
    return 0;
  }
  const char * s = string;
  while (isspace((unsigned char)*s)) s++;

  char first = *s;
  bool negative = false;
  if (first == '+')
    s++;
  else if (first == '-') {
    negative = true;
    s++;
  }

  /* Base 0 is told by the first non-blank character: a sign there means base 10. */
  if (base == 0) {
    if (first == '0' && s[1] == 'x') {
      base = 16;
      s += 2;
    } else if (first == '0') {
      base = 8;
      s++;
    } else
      base = 10;
  }

  uint64 value = 0;
  for (; *s; s++) {
    int digit = DigitValue(*s);
    if (digit < 0 || digit >= base) break;
    value = value * (uint64)base + (uint64)digit;
  }
  if (endString) *endString = (char *)s;
  return negative ? 0 - value : value;
}

int64 _strtoi64(const char * string, char ** endString, int base) {
  return (int64)ParseInteger(string, endString, base);
}

uint64 _strtoui64(const char * string, char ** endString, int base) { return ParseInteger(string, endString, base); }

int Snprintf(char * buffer, uintsize size, const char * format, ...) {
  va_list args;
  va_start(args, format);
  int result = Vsnprintf(buffer, size, format, args);
  va_end(args);
  return result;
}

#if defined(_WIN32)

int Vsnprintf(char * buffer, uintsize size, const char * format, va_list args) {
  return _vsnprintf(buffer, size, format, args);
}

#else

/* Host builds of the unit tests have no _vsnprintf: the same contract, built on vsnprintf. */
int Vsnprintf(char * buffer, uintsize size, const char * format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) return -1;
  if ((uintsize)length < size) return vsnprintf(buffer, size, format, args);
  char * whole = new char[length + 1];
  vsnprintf(whole, length + 1, format, args);
  memcpy(buffer, whole, size);
  delete[] whole;
  return (uintsize)length == size ? length : -1;
}

#endif

}  // namespace zovra::com
