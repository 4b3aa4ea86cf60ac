/* Small C-level utilities registered with the object system.
 *
 * Registered as global functions of zovra::com: memory exchange, integer base-2 helpers, 64-bit
 * text-to-number parsing with this system's own rules, and the formatting entries the registry
 * publishes as "snprintf" and "vsnprintf". Those two keep the C runtime's _vsnprintf behaviour:
 * when the text does not fit, `size` bytes are written without a terminating zero and the answer is
 * -1 (and when it fits exactly, `size` bytes without zero and the answer is `size`). They carry
 * other C++ names here only because their registered names are taken by the C library.
 */
#pragma once

#include <cstdarg>

#include "object/core/types.h"

#if defined(_WIN32)
#define ZOVRA_PRINTF_FORMAT(fmt, args) __attribute__((format(ms_printf, fmt, args)))
#else
#define ZOVRA_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace zovra::com {

/* Exchanges the contents of the two areas of `size` bytes, which must not overlap. */
void memswap(byte * a, byte * b, uint size);

/* The smallest i from 0 to 31 with 2^i >= number; 32 when number is above 2^31. */
uint log2i(uint number);

/* 1 << log2i(number), the shift taken modulo 32: numbers above 2^31 give 1. */
uint pow2i(uint number);

/* Parses a number the way stored texts of the system were written: white space, an optional sign,
   then digits of `base` (2 to 36; 0 picks 16 for a lower-case "0x" prefix, 8 for a leading "0",
   10 otherwise, and always 10 after a sign). Overflow wraps. `endString`, when given, receives the
   first character not taken as a digit. */
int64 _strtoi64(const char * string, char ** endString, int base);
uint64 _strtoui64(const char * string, char ** endString, int base);

/* The registered "snprintf" and "vsnprintf". */
int Snprintf(char * buffer, uintsize size, const char * format, ...) ZOVRA_PRINTF_FORMAT(3, 4);
int Vsnprintf(char * buffer, uintsize size, const char * format, va_list args) ZOVRA_PRINTF_FORMAT(3, 0);

}  // namespace zovra::com
