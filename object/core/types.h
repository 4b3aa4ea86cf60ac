/* Basic scalar names of the object system.
 *
 * The registry, the data types and every C-level function of the runtime speak of values by these
 * short names (uint, int64, unichar, ...). They are fixed-width so that a value means the same on
 * the 32-bit and the 64-bit build; only uintsize, intptr and uintptr follow the pointer size.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace zovra::com {

typedef uint8_t byte;    /* one raw byte */
typedef uint16_t uint16; /* one UTF-16 unit, or any 16-bit field */
typedef uint32_t uint32;
typedef unsigned int uint; /* 32 bits on every target of the system */
typedef int64_t int64;
typedef uint64_t uint64;
typedef uint32_t unichar;  /* one Unicode code point */
typedef size_t uintsize;   /* sizes of memory areas: pointer-sized */
typedef intptr_t intptr;   /* pointer-sized signed integer */
typedef uintptr_t uintptr; /* pointer-sized unsigned integer */
typedef uint32_t bool32;   /* a flag stored in 4 bytes, 0 or 1, as records and registered members hold it */

static_assert(sizeof(uint) == 4, "uint must be 32 bits");

}  // namespace zovra::com
