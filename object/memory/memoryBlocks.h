/* Memory blocks: copying and filling areas by bytes, 16-bit or 32-bit units.
 *
 * The registered counterparts of the C library's memmove, memcpy and memset, with unit sizes the
 * C library lacks. Counts are in units, not bytes. The areas need no alignment: units are stored
 * byte by byte in the machine's order.
 */
#pragma once

#include "object/core/types.h"

namespace zovra::sys {

using zovra::com::byte;
using zovra::com::uint;
using zovra::com::uint16;

/* Copies `count` bytes; the areas may overlap in any way. */
void MoveBytes(void * dest, const void * source, uint count);

/* Copy `count` bytes, 16-bit units or 32-bit units, as a forward copy from the start would: the
   areas may overlap when `dest` lies before `source`. */
void CopyBytes(void * dest, const void * source, uint count);
void CopyBytesBy2(void * dest, const void * source, uint count);
void CopyBytesBy4(void * dest, const void * source, uint count);

/* Store `count` copies of an 8-, 16- or 32-bit value. */
void FillBytes(void * area, byte value, uint count);
void FillBytesBy2(void * area, uint16 value, uint count);
void FillBytesBy4(void * area, uint value, uint count);

}  // namespace zovra::sys
