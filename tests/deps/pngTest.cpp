// libpng link test: the header and the static library agree on the version, and read/write structs
// can be created (which also pulls in the zlib that libpng was built against).
#include <png.h>

#include <gtest/gtest.h>

TEST(PngLink, HeaderMatchesLibrary) {
  EXPECT_EQ(png_access_version_number(), static_cast<png_uint_32>(PNG_LIBPNG_VER));
}

TEST(PngLink, CreatesReadAndWriteStructs) {
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT_NE(read, nullptr);
  png_infop info = png_create_info_struct(read);
  EXPECT_NE(info, nullptr);
  png_destroy_read_struct(&read, &info, nullptr);
  EXPECT_EQ(read, nullptr);

  png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT_NE(write, nullptr);
  png_destroy_write_struct(&write, nullptr);
}
