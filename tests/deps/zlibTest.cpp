// zlib link test: the static library from Debian's mingw package compresses and restores a buffer.
#include <zlib.h>

#include <vector>

#include <gtest/gtest.h>

TEST(ZlibLink, Compress2RoundTrip) {
  std::vector<Bytef> input(4096);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<Bytef>((i * 7) % 13);  // repetitive, so it must shrink

  uLongf packedSize = compressBound(input.size());
  std::vector<Bytef> packed(packedSize);
  ASSERT_EQ(compress2(packed.data(), &packedSize, input.data(), input.size(), Z_BEST_COMPRESSION), Z_OK);
  EXPECT_LT(packedSize, input.size());

  uLongf restoredSize = input.size();
  std::vector<Bytef> restored(restoredSize);
  ASSERT_EQ(uncompress(restored.data(), &restoredSize, packed.data(), packedSize), Z_OK);
  EXPECT_EQ(restoredSize, input.size());
  EXPECT_EQ(restored, input);
}
