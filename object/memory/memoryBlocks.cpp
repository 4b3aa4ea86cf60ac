/* Memory blocks: copying and filling areas by bytes, 16-bit or 32-bit units.
 *
 * memmove gives the result of a forward copy whenever a forward copy is correct (the destination
 * before the source), and the right one otherwise, so the copies all rest on it. Unit counts are
 * turned into byte counts in size_t, so that no count overflows on either build.
 */
#include "object/memory/memoryBlocks.h"

#include <cstring>

namespace zovra::sys {

void MoveBytes(void * dest, const void * source, uint count) { memmove(dest, source, count); }

void CopyBytes(void * dest, const void * source, uint count) { memmove(dest, source, count); }

void CopyBytesBy2(void * dest, const void * source, uint count) { memmove(dest, source, (size_t)count * 2); }

void CopyBytesBy4(void * dest, const void * source, uint count) { memmove(dest, source, (size_t)count * 4); }

void FillBytes(void * area, byte value, uint count) { memset(area, value, count); }

void FillBytesBy2(void * area, uint16 value, uint count) {
  byte * at = (byte *)area;
  for (uint i = 0; i < count; i++, at += 2) memcpy(at, &value, 2);
}

void FillBytesBy4(void * area, uint value, uint count) {
  byte * at = (byte *)area;
  for (uint i = 0; i < count; i++, at += 4) memcpy(at, &value, 4);
}

}  // namespace zovra::sys
