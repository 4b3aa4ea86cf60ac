/* BMP reading and writing: the byte-exact examples of the format, the decoding of every depth, hostile
   headers and RLE8 data, and the dispatch by type. */
#include <gtest/gtest.h>

#include "tests/graphics/bmpTest.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

class BMPFormatTest : public GraphicsFixture {
 protected:
  /* Loads `bytes` from a file of that name; the bitmap is kept for the test. */
  Instance * Load(const std::string & bytes, const char * name = "t.bmp", const char * type = nullptr) {
    // Each Load overwrites `loaded` with its own result, so a test must check it before the next
    // Load.
    EXPECT_TRUE(WriteFileBytes(Path(name), bytes));
    Instance * b = NewBitmap();
    loaded = Bitmap_Load(b, Path(name).c_str(), type, nullptr);
    return b;
  }
  bool loaded = false;
};

TEST_F(BMPFormatTest, EightBitSaveIsByteExact) {
  // A 6 x 2 8-bit bitmap saved without a type or options is expected as a plain BMP with the
  // default palette.
  Instance * b = MakeBitmap<byte>(6, 2, PixelFormat::pixelFormat8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_TRUE(Bitmap_Save(b, Path("six.bmp").c_str(), nullptr, nullptr));
  BMPBuilder expected;
  expected.width = 6;
  expected.height = 2;
  for (int i = 0; i < 256; i++) expected.palette.push_back(GetDefaultPalette()[i]);
  // Rows are stored bottom row first and padded to a multiple of 4 bytes, so the 6 pixels of a row
  // take 8 bytes.
  expected.pixels = std::string("\x07\x08\x09\x0A\x0B\x0C\0\0\x01\x02\x03\x04\x05\x06\0\0", 16);
  EXPECT_EQ(ReadFileBytes(Path("six.bmp")), expected.Bytes());
}

TEST_F(BMPFormatTest, RLE8SaveOfTheOneRowExample) {
  Instance * b = MakeBitmap<byte>(4, 1, PixelFormat::pixelFormat8, {7, 7, 7, 7});
  // Option 1 selects RLE8, as the compression byte checked below shows.
  int options = 1;
  ASSERT_TRUE(Bitmap_Save(b, Path("rle.bmp").c_str(), "bmp", &options));
  const std::string bytes = ReadFileBytes(Path("rle.bmp"));
  // 1078 = 14-byte file header + 40-byte info record + 256 four-byte palette entries, followed by
  // 6 bytes of coded data.
  ASSERT_EQ(bytes.size(), 1078u + 6u);
  EXPECT_EQ(bytes.substr(1078), std::string("\x04\x07\x00\x01\x00\x00", 6));
  // The compression field sits at offset 30 and the image size at offset 34 of the standard BMP
  // headers.
  EXPECT_EQ(bytes[30], 1); /* compression */
  EXPECT_EQ(bytes[34], 4); /* sizeImage */
  EXPECT_EQ(bytes.substr(35, 3), std::string(3, '\0'));
}

TEST_F(BMPFormatTest, RLE8RoundTripsLongRunsAndManyRows) {
  std::vector<byte> pixels;
  // Rows of 300 exceed the longest 255-byte run, so the two rows of 5 must be split into several
  // runs. The third row holds changing values.
  for (int i = 0; i < 300 * 3; i++) pixels.push_back(i < 600 ? 5 : (byte)i);
  Instance * b = MakeBitmap<byte>(300, 3, PixelFormat::pixelFormat8, pixels);
  int options = 1;
  ASSERT_TRUE(Bitmap_Save(b, Path("runs.bmp").c_str(), nullptr, &options));
  Instance * back = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(back, Path("runs.bmp").c_str(), nullptr, nullptr));
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 300; x++) ASSERT_EQ(Pixel<byte>(back, x, y), pixels[(size_t)y * 300 + x]) << x << "," << y;
}

TEST_F(BMPFormatTest, TwentyFourBitSaveMakesPixelsOpaque) {
  Instance * b = MakeBitmap<uint>(3, 1, PixelFormat::pixelFormat888, {0x00112233u, 0x80445566u, 0xFF778899u});
  ASSERT_TRUE(Bitmap_Save(b, Path("c.bmp").c_str(), nullptr, nullptr));
  const std::string bytes = ReadFileBytes(Path("c.bmp"));
  EXPECT_EQ(bytes.size(), 54u + 12u);
  // Each 3-byte pixel is stored blue first and the row is padded from 9 to 12 bytes.
  EXPECT_EQ(bytes.substr(54), std::string("\x33\x22\x11\x66\x55\x44\x99\x88\x77\0\0\0", 12));
  // Saving also sets alpha to 0xFF in the bitmap in memory, not only in the file.
  EXPECT_EQ(Pixel<uint>(b, 0, 0), 0xFF112233u);
  Instance * back = Load(bytes);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Pixel<uint>(back, 1, 0), 0xFF445566u);
}

TEST_F(BMPFormatTest, DecodesEveryDepth) {
  struct Case {
    const char * what;
    BMPBuilder file;
    std::vector<uint> expected; /* 888 pixels, or palette colours of 8-bit pixels, top row first */
  };
  BMPBuilder padded24;
  padded24.width = 3;
  padded24.height = 2;
  padded24.bitCount = 24;
  // Each 9-byte row carries 3 bytes of 0xEE padding that decoding must skip.
  padded24.pixels = std::string(
      "\x01\x02\x03\x04\x05\x06\x07\x08\x09\xEE\xEE\xEE"
      "\x11\x12\x13\x14\x15\x16\x17\x18\x19\xEE\xEE\xEE",
      24);
  BMPBuilder topDown = padded24;
  // A negative height marks top-down rows, so the first stored row becomes the top.
  topDown.height = -2;
  BMPBuilder oneBit;
  oneBit.width = 10;
  oneBit.height = 1;
  oneBit.bitCount = 1;
  oneBit.palette = {0x00FFFFFF, 0x00000000}; /* white first: a set bit is black */
  // 10 one-bit pixels fill 2 bytes padded to 4. 0x80 sets pixel 0 and 0x40 in the second byte sets
  // pixel 9, and each set bit selects the black second entry.
  oneBit.pixels = std::string("\x80\x40\xEE\xEE", 4);
  BMPBuilder sixteen;
  sixteen.width = 2;
  sixteen.height = 1;
  sixteen.clrUsed = 16;
  for (uint i = 0; i < 16; i++) sixteen.palette.push_back(0x00010101u * i);
  sixteen.pixels = std::string("\x0F\x01\0\0", 4);
  BMPBuilder bigHeader = sixteen; /* the later 124-byte record: the palette follows it */
  bigHeader.infoSize = 124;
  BMPBuilder tooManyColours = sixteen; /* 1000 claimed; the pixels are where offBits says */
  tooManyColours.clrUsed = 1000;
  // offBits points just past 16 entries, so the pixels are found there even though 1000 colours
  // are claimed.
  tooManyColours.offBits = 14 + 40 + 16 * 4;
  const Case cases[] = {
      {"24-bit bottom-up", padded24, {0xFF131211, 0xFF161514, 0xFF191817, 0xFF030201, 0xFF060504, 0xFF090807}},
      {"24-bit top-down", topDown, {0xFF030201, 0xFF060504, 0xFF090807, 0xFF131211, 0xFF161514, 0xFF191817}},
      {"1-bit, white first",
       oneBit,
       {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
        0xFF000000}},
      {"clrUsed 16", sixteen, {0xFF0F0F0F, 0xFF010101}},
      {"124-byte record", bigHeader, {0xFF0F0F0F, 0xFF010101}},
      {"clrUsed 1000", tooManyColours, {0xFF0F0F0F, 0xFF010101}},
  };
  for (const Case & c : cases) {
    Instance * b = Load(c.file.Bytes());
    ASSERT_TRUE(loaded) << c.what;
    const BitmapData * d = Bitmap::Of(b);
    const int w = d->width;
    ASSERT_EQ((size_t)(w * d->height), c.expected.size()) << c.what;
    for (int i = 0; i < (int)c.expected.size(); i++) {
      // 8-bit results are compared through their palette entry, so the expected colours are opaque
      // versions of the file's colours.
      const uint got = d->pixelFormat == PixelFormat::pixelFormat8 ? d->palette[Pixel<byte>(b, i % w, i / w)]
                                                                   : Pixel<uint>(b, i % w, i / w);
      EXPECT_EQ(got, c.expected[(size_t)i]) << c.what << " pixel " << i;
    }
    if (d->pixelFormat == PixelFormat::pixelFormat8) {
      // Palette entries the file does not supply must be opaque black.
      for (int i = 16; i < 256; i++) ASSERT_EQ(d->palette[i], 0xFF000000u) << c.what << " entry " << i;
    }
  }
}

TEST_F(BMPFormatTest, HostileHeadersFailCleanly) {
  BMPBuilder base;
  base.width = 2;
  base.height = 2;
  base.bitCount = 24;
  // 2 rows of 6 bytes padded to 8, so base itself is a valid file.
  base.pixels = std::string(16, '\x7F');
  struct Case {
    const char * what;
    std::string bytes;
  };
  std::vector<Case> cases;
  auto with = [&](const char * what, auto change) {
    BMPBuilder f = base;
    change(f);
    cases.push_back({what, f.Bytes()});
  };
  with("huge width", [](BMPBuilder & f) { f.width = 0x7FFFFFFF; });
  with("negative width", [](BMPBuilder & f) { f.width = -5; });
  with("huge height", [](BMPBuilder & f) { f.height = 0x40000000; });
  with("most negative height", [](BMPBuilder & f) { f.height = (int32_t)0x80000000; });
  with("rows missing", [](BMPBuilder & f) { f.height = 100; });
  with("zero size", [](BMPBuilder & f) { f.width = 0; });
  with("4 bits", [](BMPBuilder & f) { f.bitCount = 4; });
  with("32 bits", [](BMPBuilder & f) { f.bitCount = 32; });
  with("offBits past the end", [](BMPBuilder & f) { f.offBits = 0x7FFFFFF0; });
  with("record too small", [](BMPBuilder & f) { f.infoSize = 12; });
  cases.push_back({"not BM", "BX" + base.Bytes().substr(2)});
  cases.push_back({"cut header", base.Bytes().substr(0, 30)});
  cases.push_back({"empty", ""});
  for (const Case & c : cases) {
    Instance * b = Load(c.bytes);
    EXPECT_FALSE(loaded) << c.what;
    // A failed load must also leave the bitmap without a picture.
    EXPECT_EQ(Bitmap::Of(b)->picture, nullptr) << c.what;
  }
}

TEST_F(BMPFormatTest, RLE8OutsideThePictureIsDropped) {
  BMPBuilder f;
  f.width = 3;
  f.height = 2;
  f.compression = 1;
  // Coded from the bottom row up: a run of 5 is clipped to the 3 columns, and everything after it
  // on that row is dropped. On the upper row, delta one right and a clipped run of 6 leave x 0 at
  // 0, and a delta above the top ends decoding.
  f.pixels = std::string(
      "\x05\x01"                 /* 5 x 1: two of them past the right edge */
      "\x00\x03\x02\x03\x04\x00" /* absolute run of 3, padded */
      "\x00\x02\x7F\x00"         /* delta far to the right */
      "\x03\x09"                 /* dropped */
      "\x00\x00"                 /* next row up */
      "\x00\x02\x01\x00"         /* delta one right */
      "\xFF\x06"                 /* 255 x 6 in a row of 3 */
      "\x00\x02\x00\xFF",        /* delta above the top: done */
      26);
  Instance * b = Load(f.Bytes());
  ASSERT_TRUE(loaded);
  const byte expected[2][3] = {{0, 6, 6}, {1, 1, 1}};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(Pixel<byte>(b, x, y), expected[y][x]) << x << "," << y;

  BMPBuilder cut = f;
  // A run of 2 ones followed by a lone 0 whose second byte is missing.
  cut.pixels = "\x02\x01\x00";
  Load(cut.Bytes());
  EXPECT_FALSE(loaded); /* a failed byte read fails the load */
}

TEST_F(BMPFormatTest, InMemoryDataHasNoFileHeader) {
  BMPBuilder f;
  // Without the 14-byte file header the data starts at the info record.
  f.withHead = false;
  f.width = 2;
  f.height = 1;
  // Entry i is red i with alpha 0, so pixel value 3 is expected to load as opaque 0xFF030000.
  for (uint i = 0; i < 256; i++) f.palette.push_back(0x00010000u * i);
  f.pixels = std::string("\x02\x03\0\0", 4);
  /* After a few bytes of something else, read from where the file is. */
  ASSERT_TRUE(WriteFileBytes(Path("scan.dat"), "xyz" + f.Bytes()));
  Instance * file = zovra::sys::FileOpen(Path("scan.dat").c_str(), zovra::sys::FileOpenMode::read);
  ASSERT_NE(file, nullptr);
  // The file reference is taken here and released after both loads.
  zovra::com::eInstance_IncRef(file);
  // Seeking past "xyz" shows loading starts at the file's current position, not at its start.
  ASSERT_TRUE(zovra::sys::File::Seek(file, 3, zovra::sys::FileSeekMode::start));
  Instance * b = NewBitmap();
  EXPECT_TRUE(Bitmap_LoadFromFile(b, file, "memorybmp", nullptr));
  EXPECT_EQ(Bitmap::Of(b)->palette[Pixel<byte>(b, 1, 0)], 0xFF030000u);
  /* Without a type the fallback list ends with the in-memory form. */
  Instance * again = NewBitmap();
  ASSERT_TRUE(zovra::sys::File::Seek(file, 3, zovra::sys::FileSeekMode::start));
  EXPECT_TRUE(Bitmap_LoadFromFile(again, file, nullptr, nullptr));
  EXPECT_EQ(Pixel<byte>(again, 0, 0), 2);
  zovra::com::eInstance_DecRef(file);
  // The in-memory form can be loaded but not saved.
  EXPECT_FALSE(Bitmap_Save(b, Path("x.memorybmp").c_str(), nullptr, nullptr));
}

TEST_F(BMPFormatTest, DispatchByType) {
  Instance * page = MakeBitmap<uint>(8, 8, PixelFormat::pixelFormat888, std::vector<uint>(64, 0xFF204060u));
  // The uppercase extension still selects a format for the save, and loading it back gives 888
  // pixels.
  ASSERT_TRUE(Bitmap_Save(page, Path("photo.JPG").c_str(), nullptr, nullptr));
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_Load(b, Path("photo.JPG").c_str(), nullptr, nullptr));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, PixelFormat::pixelFormat888);

  /* A JPEG under another name, with the type in capitals: no format lists "JPG", the fallback
     list finds it anyway. */
  ASSERT_TRUE(WriteFileBytes(Path("photo.dat"), ReadFileBytes(Path("photo.JPG"))));
  // No format lists "JPG" in capitals, while "jpeg" and "jpg" find the same format; loading with
  // type "JPG" still succeeds.
  EXPECT_EQ(FindBitmapFormat("JPG"), nullptr);
  EXPECT_EQ(FindBitmapFormat("jpeg"), FindBitmapFormat("jpg"));
  EXPECT_TRUE(Bitmap_Load(b, Path("photo.dat").c_str(), "JPG", nullptr));

  EXPECT_FALSE(Bitmap_Save(page, Path("x.gif").c_str(), nullptr, nullptr));
  Instance * c565 = MakeBitmap<uint16>(2, 2, PixelFormat::pixelFormat565, {1, 2, 3, 4});
  // Saving a 565 bitmap as BMP must fail, and x.bmp must then read back as "<missing>".
  EXPECT_FALSE(Bitmap_Save(c565, Path("x.bmp").c_str(), nullptr, nullptr));
  EXPECT_EQ(ReadFileBytes(Path("x.bmp")), "<missing>");
  EXPECT_FALSE(Bitmap_Save(page, Path("x.rgb").c_str(), nullptr, nullptr));
  EXPECT_FALSE(Bitmap_Load(b, Path("nothing.bmp").c_str(), nullptr, nullptr));
  EXPECT_FALSE(Bitmap_Load(b, nullptr, nullptr, nullptr));
}

}  // namespace
