// libjpeg-turbo link test: a small grey image is compressed into memory and decompressed again;
// the size survives exactly and the flat grey level within JPEG's loss. The library holds its SIMD
// code.
#include <stdio.h>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

// The library's SIMD dispatch (internal to it, but exported from the static library): each answers
// non-zero when the build holds that routine's SIMD code and the processor can run it, and 0 in a
// build of the portable C code alone.
extern "C" int jsimd_can_idct_islow(void);
extern "C" int jsimd_can_ycc_rgb(void);
extern "C" int jsimd_can_h2v2_upsample(void);
extern "C" int jsimd_can_rgb_ycc(void);
extern "C" int jsimd_can_fdct_islow(void);

TEST(JpegLink, HoldsTheSimdCode) {
  EXPECT_NE(jsimd_can_idct_islow(), 0);
  EXPECT_NE(jsimd_can_ycc_rgb(), 0);
  EXPECT_NE(jsimd_can_h2v2_upsample(), 0);
  EXPECT_NE(jsimd_can_rgb_ycc(), 0);
  EXPECT_NE(jsimd_can_fdct_islow(), 0);
}

TEST(JpegLink, CompressesAndDecompressesInMemory) {
  const JDIMENSION width = 16, height = 8;
  const unsigned char grey = 100;
  std::vector<unsigned char> pixels(width * height, grey);

  jpeg_compress_struct cinfo{};
  jpeg_error_mgr cerr{};
  cinfo.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&cinfo);
  unsigned char * encoded = nullptr;
  unsigned long encodedSize = 0;
  jpeg_mem_dest(&cinfo, &encoded, &encodedSize);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < height) {
    JSAMPROW row = &pixels[cinfo.next_scanline * width];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  ASSERT_NE(encoded, nullptr);
  ASSERT_GT(encodedSize, 2u);
  EXPECT_EQ(encoded[0], 0xFF);  // SOI marker
  EXPECT_EQ(encoded[1], 0xD8);

  jpeg_decompress_struct dinfo{};
  jpeg_error_mgr derr{};
  dinfo.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&dinfo);
  jpeg_mem_src(&dinfo, encoded, encodedSize);
  ASSERT_EQ(jpeg_read_header(&dinfo, TRUE), JPEG_HEADER_OK);
  jpeg_start_decompress(&dinfo);
  EXPECT_EQ(dinfo.output_width, width);
  EXPECT_EQ(dinfo.output_height, height);
  EXPECT_EQ(dinfo.output_components, 1);
  std::vector<unsigned char> row(dinfo.output_width * dinfo.output_components);
  while (dinfo.output_scanline < dinfo.output_height) {
    JSAMPROW out = row.data();
    jpeg_read_scanlines(&dinfo, &out, 1);
    for (unsigned char v : row) EXPECT_LE(std::abs(v - grey), 2);
  }
  jpeg_finish_decompress(&dinfo);
  jpeg_destroy_decompress(&dinfo);
  free(encoded);
}
