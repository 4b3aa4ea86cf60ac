/* Tests of the memory-block functions (object/memory/memoryBlocks.h).
 *
 * Each copy and fill is compared with a plain loop over the same bytes, on unaligned areas, with
 * the bytes around the area checked untouched; the overlapping cases each function allows are
 * included.
 */
#include "object/memory/memoryBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zovra::sys;

namespace {

std::vector<byte> Pattern(size_t size) {
  std::vector<byte> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (byte)(i * 37 + 11);
  return bytes;
}

/* A forward copy of `count` bytes, one at a time: what the copies must give. */
void ForwardCopy(byte * dest, const byte * source, size_t count) {
  for (size_t i = 0; i < count; i++) dest[i] = source[i];
}

}  // namespace

TEST(MemoryBlocksCopy, CopiesUnitsLikeAForwardLoop) {
  struct Case {
    void (*copy)(void *, const void *, uint);
    size_t unit;
  } cases[] = {{CopyBytes, 1}, {CopyBytesBy2, 2}, {CopyBytesBy4, 4}, {MoveBytes, 1}};
  for (const Case & c : cases)
    for (uint count : {0u, 1u, 7u, 100u})
      for (int sourceAt : {3, 20})  // the source after the destination, overlapping or not
      {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " count " << count);
        std::vector<byte> actual = Pattern(1000), expected = actual;
        c.copy(actual.data() + 1, actual.data() + 1 + sourceAt, count);
        ForwardCopy(expected.data() + 1, expected.data() + 1 + sourceAt, count * c.unit);
        EXPECT_EQ(actual, expected);
      }
}

TEST(MemoryBlocksCopy, MoveBytesCopiesBackwardsOverlaps) {
  std::vector<byte> actual = Pattern(300), expected = actual;
  MoveBytes(actual.data() + 9, actual.data() + 1, 200);
  std::vector<byte> source(expected.begin() + 1, expected.begin() + 201);
  std::copy(source.begin(), source.end(), expected.begin() + 9);
  EXPECT_EQ(actual, expected);
}

TEST(MemoryBlocksFill, StoresCountCopiesOfTheValue) {
  for (uint count : {0u, 1u, 5u, 64u}) {
    SCOPED_TRACE(count);
    std::vector<byte> actual = Pattern(300), expected = actual;
    FillBytes(actual.data() + 1, 0xA5, count);
    for (uint i = 0; i < count; i++) expected[1 + i] = 0xA5;
    EXPECT_EQ(actual, expected);

    actual = Pattern(300), expected = actual;
    const uint16 value2 = 0xBEEF;
    FillBytesBy2(actual.data() + 1, value2, count);
    for (uint i = 0; i < count; i++) memcpy(&expected[1 + 2 * i], &value2, 2);
    EXPECT_EQ(actual, expected);

    actual = Pattern(300), expected = actual;
    const uint value4 = 0x12345678u;
    FillBytesBy4(actual.data() + 3, value4, count);
    for (uint i = 0; i < count; i++) memcpy(&expected[3 + 4 * i], &value4, 4);
    EXPECT_EQ(actual, expected);
  }
}
