/* Bitmap allocation through the frame-buffer driver, its limits, Free, Copy and Convert. */
#include <gtest/gtest.h>

#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

class BitmapTest : public GraphicsFixture {};

// The expected numbers fit a stride chosen, when none is given, so each row fills a multiple of
// four bytes: five one-byte pixels take 8, five 565 pixels take 6 (12 bytes), five four-byte
// pixels stay at 5; sizeBytes is size times the bytes per pixel, as in 10 × 4 = 40.
TEST_F(BitmapTest, AllocateChoosesTheStrideAndZeroFills) {
  struct Case {
    int width, height, stride;
    PixelFormat format;
    bool allocatePalette;
    uint expectedStride, size, sizeBytes;
  };
  const Case cases[] = {
      {5, 2, 0, PixelFormat::pixelFormat8, false, 8, 16, 16},
      {5, 2, 0, PixelFormat::pixelFormat565, false, 6, 12, 24},
      {5, 2, 0, PixelFormat::pixelFormat888, false, 5, 10, 40},
      {5, 2, 0, PixelFormat::pixelFormat4, false, 8, 16, 16},
      {4, 3, 0, PixelFormat::pixelFormatRGBA, true, 4, 12, 48},
      {3, 2, 7, PixelFormat::pixelFormat8, true, 7, 14, 14},
  };
  for (const Case & c : cases) {
    Instance * b = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(b, nullptr, c.width, c.height, c.stride, c.format, c.allocatePalette));
    const BitmapData * d = Bitmap::Of(b);
    EXPECT_EQ(d->stride, c.expectedStride);
    EXPECT_EQ(d->size, c.size);
    EXPECT_EQ(d->sizeBytes, c.sizeBytes);
    EXPECT_EQ(d->pixelFormat, c.format);
    EXPECT_EQ(d->driver, GetLFBDriver());
    // Every byte of the new picture must read zero, not only the first row.
    for (uint i = 0; i < d->sizeBytes; i++) ASSERT_EQ(d->picture[i], 0);
    // Asking for a palette gives the bitmap its own block holding the default colours; otherwise
    // it points at the shared default palette.
    if (c.allocatePalette) {
      EXPECT_NE(d->palette, GetDefaultPalette());
      EXPECT_EQ(memcmp(d->palette, GetDefaultPalette(), paletteBytes), 0);
    } else {
      EXPECT_EQ(d->palette, GetDefaultPalette());
    }
  }
}

TEST_F(BitmapTest, AllocateRefusesAbsurdSizesAndUnknownDrivers) {
  struct Case {
    const char * driver;
    int width, height, stride;
    PixelFormat format;
  };
  const Case cases[] = {
      {nullptr, 0, 5, 0, PixelFormat::pixelFormat888},
      {nullptr, 5, 0, 0, PixelFormat::pixelFormat888},
      {nullptr, -3, 5, 0, PixelFormat::pixelFormat8},
      {nullptr, 65536, 32769, 0, PixelFormat::pixelFormat888}, /* just over 2^31 bytes */
      {nullptr, 0x7FFFFFFF, 0x7FFFFFFF, 0, PixelFormat::pixelFormat888},
      {nullptr, 10, 10, 5, PixelFormat::pixelFormat8}, /* rows would overlap */
      {nullptr, 10, 10, 0, (PixelFormat)9},
      {"NoSuchDriver", 10, 10, 0, PixelFormat::pixelFormat888}, /* "GDI" is a driver now */
  };
  for (const Case & c : cases) {
    Instance * b = NewBitmap();
    // A good picture is made first, so each refused Allocate is also seen to leave the bitmap
    // without a picture rather than keeping the old one.
    ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 2, 2, 0, PixelFormat::pixelFormat8, true));
    EXPECT_FALSE(Bitmap_Allocate(b, c.driver, c.width, c.height, c.stride, c.format, true)) << c.width;
    EXPECT_EQ(Bitmap::Of(b)->picture, nullptr);
  }
  // The frame-buffer driver can also be named as "LFB", and a 1 × 1 picture is the smallest that
  // is accepted.
  Instance * exact = NewBitmap();
  EXPECT_TRUE(Bitmap_Allocate(exact, "LFB", 1, 1, 0, PixelFormat::pixelFormat888, false));
}

TEST_F(BitmapTest, ReleasingTheLastReferenceFreesThePictureAndPalette) {
  // Counting pooled blocks before and after shows that the second Allocate released the first
  // picture and palette, and that dropping the last reference released the rest.
  const int before = LivePooledBlocks();
  Instance * b = Bitmap::New();
  zovra::com::eInstance_IncRef(b);
  ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 3, 3, 0, PixelFormat::pixelFormat8, true));
  ASSERT_TRUE(Bitmap_Allocate(b, nullptr, 4, 4, 0, PixelFormat::pixelFormat8, true));
  zovra::com::eInstance_DecRef(b);
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* A freed bitmap has no picture, and nothing that goes by its sizes reads one: whoever made its
   picture (the driver, a copy, a loader that keeps the data itself). */
TEST_F(BitmapTest, FreeLeavesNoSizes) {
  Instance * allocated = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(allocated, nullptr, 5, 3, 0, PixelFormat::pixelFormat565, true));
  Instance * copied = NewBitmap();
  ASSERT_TRUE(Bitmap_Copy(copied, MakeBitmap<byte>(3, 2, PixelFormat::pixelFormat8, {1, 2, 3, 4, 5, 6})));
  Instance * kept = NewBitmap();
  BitmapData * k = Bitmap::Of(kept);
  k->width = k->height = k->stride = 2;
  k->size = k->sizeBytes = 4;
  // The picture comes from eSystem_New and keepData is set, standing for a loader that owns its
  // data; Free must still leave no sizes behind.
  k->picture = static_cast<byte *>(eSystem_New(4));
  k->keepData = true;

  for (Instance * b : {allocated, copied, kept}) {
    Bitmap_Free(b);
    const BitmapData * d = Bitmap::Of(b);
    EXPECT_EQ(d->picture, nullptr);
    EXPECT_EQ(d->width, 0);
    EXPECT_EQ(d->height, 0);
    EXPECT_EQ(d->stride, 0u);
    EXPECT_EQ(d->size, 0u);
    EXPECT_EQ(d->sizeBytes, 0u);
    /* A copy of it is as empty. */
    Instance * copy = NewBitmap();
    // Copying an emptied bitmap succeeds and yields another empty bitmap.
    ASSERT_TRUE(Bitmap_Copy(copy, b));
    EXPECT_EQ(Bitmap::Of(copy)->width, 0);
    EXPECT_EQ(Bitmap::Of(copy)->sizeBytes, 0u);
  }
}

TEST_F(BitmapTest, CopyOwnsItsPictureAndAnOwnedPaletteOutlivesTheSource) {
  Instance * source = MakeBitmap<byte>(3, 2, PixelFormat::pixelFormat8, {1, 2, 3, 4, 5, 6});
  Instance * owned = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(owned, nullptr, 2, 1, 0, PixelFormat::pixelFormat8, true));
  // Marking one palette entry lets the test check, after the source is freed, that the copy holds
  // its own palette.
  Bitmap::Of(owned)->palette[1] = 0xFF123456;

  Instance * copy = NewBitmap();
  ASSERT_TRUE(Bitmap_Copy(copy, source));
  EXPECT_EQ(Bitmap::Of(copy)->palette, GetDefaultPalette()); /* the default palette stays shared */
  EXPECT_NE(Bitmap::Of(copy)->picture, Bitmap::Of(source)->picture);
  Bitmap::Of(copy)->picture[0] = 9;
  // Writing to the copy leaves the source untouched, which shows the two pictures are separate.
  EXPECT_EQ(Pixel<byte>(source, 0, 0), 1);
  EXPECT_EQ(Pixel<byte>(copy, 2, 1), 6);
  EXPECT_EQ(Bitmap::Of(copy)->stride, Bitmap::Of(source)->stride);

  /* A page view's copy of a page that is then deleted keeps a valid palette. */
  Instance * view = NewBitmap();
  ASSERT_TRUE(Bitmap_Copy(view, owned));
  EXPECT_TRUE(Bitmap::Of(view)->allocatePalette);
  Bitmap_Free(owned);
  EXPECT_EQ(Bitmap::Of(view)->palette[1], 0xFF123456u);
  // Copying from a null source is refused.
  EXPECT_FALSE(Bitmap_Copy(view, nullptr));
}

TEST_F(BitmapTest, ConvertNeedsADriverAndAKernel) {
  Instance * empty = NewBitmap();
  EXPECT_FALSE(Bitmap_Convert(empty, nullptr, PixelFormat::pixelFormat888, nullptr));

  Instance * b = MakeBitmap<uint>(2, 1, PixelFormat::pixelFormatRGBA, {0x80112233u, 0xFF000000u});
  const byte * before = Bitmap::Of(b)->picture;
  // No conversion is expected from RGBA to these targets; each refusal must leave the picture and
  // format as they were.
  for (PixelFormat target : {PixelFormat::pixelFormat4, PixelFormat::pixelFormatText, PixelFormat::pixelFormat444}) {
    EXPECT_FALSE(Bitmap_Convert(b, nullptr, target, nullptr));
    EXPECT_EQ(Bitmap::Of(b)->picture, before);
    EXPECT_EQ(Bitmap::Of(b)->pixelFormat, PixelFormat::pixelFormatRGBA);
  }
  // Converting to the format the bitmap already has succeeds without reallocating.
  EXPECT_TRUE(Bitmap_Convert(b, nullptr, PixelFormat::pixelFormatRGBA, nullptr));
  EXPECT_EQ(Bitmap::Of(b)->picture, before);
  ASSERT_TRUE(Bitmap_Convert(b, nullptr, PixelFormat::pixelFormat888, nullptr));
  // The conversion from RGBA to 888 swaps the first and third bytes and keeps the top byte:
  // 0x80112233 becomes 0x80332211.
  EXPECT_EQ(Pixel<uint>(b, 0, 0), 0x80332211u);
}

TEST_F(BitmapTest, ConvertGivenAPaletteKeepsACopy) {
  Instance * b = MakeBitmap<uint>(1, 1, PixelFormat::pixelFormat888, {0xFF0000FFu});
  ColorAlpha * palette = static_cast<ColorAlpha *>(eSystem_New0(paletteBytes));
  palette[7] = 0xFF0000FF;
  ASSERT_TRUE(Bitmap_Convert(b, nullptr, PixelFormat::pixelFormat8, palette));
  // The caller frees its palette right away, so the checks below pass only if the bitmap kept a
  // copy of it.
  eSystem_Delete(palette);
  const BitmapData * d = Bitmap::Of(b);
  EXPECT_TRUE(d->allocatePalette);
  // The pixel's colour equals palette entry 7, so it converts to index 7.
  EXPECT_EQ(Pixel<byte>(b, 0, 0), 7);
  EXPECT_EQ(d->palette[7], 0xFF0000FFu);
  ASSERT_TRUE(Bitmap_Convert(b, nullptr, PixelFormat::pixelFormat888, nullptr));
  EXPECT_EQ(Pixel<uint>(b, 0, 0), 0xFF0000FFu);
  // Converting back to a format without a palette drops the palette the bitmap owned.
  EXPECT_FALSE(Bitmap::Of(b)->allocatePalette);
}

}  // namespace
