/* Palette quantisation, LoadPalette and the loaders built on it (LoadGrayed, LoadMonochrome). */
#include <gtest/gtest.h>

#include <set>

#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;

namespace {

// Fixture with nothing beyond GraphicsFixture.
class QuantizeTest : public GraphicsFixture {};

TEST_F(QuantizeTest, OneColourGivesOneEntryAtStart) {
  // Quantize converts the bitmap to 8-bit in place, using palette indices from 5 to 200. Its
  // single colour takes the first index of the range.
  Instance * b = MakeBitmap<uint>(3, 2, PixelFormat::pixelFormat888, std::vector<uint>(6, 0xFF336699u));
  ColorAlpha * palette = Bitmap_Quantize(b, 5, 200);
  ASSERT_NE(palette, nullptr);
  const BitmapData * d = Bitmap::Of(b);
  EXPECT_EQ(d->pixelFormat, PixelFormat::pixelFormat8);
  EXPECT_EQ(d->palette, palette);
  // The palette belongs to the bitmap; allocatePalette marks it as allocated by the bitmap.
  EXPECT_TRUE(d->allocatePalette);
  EXPECT_EQ(palette[5], 0xFF336699u);
  for (int i = 0; i < 256; i++)
    if (i != 5) {
      EXPECT_EQ(palette[i], 0u) << i; /* entries not given a colour are zero */
    }
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(Pixel<byte>(b, x, y), 5);
}

TEST_F(QuantizeTest, FewBoxesAreKeptExactly) {
  std::vector<uint> pixels;
  // 200 colours, each channel with its low two bits cleared. With 256 entries available, every
  // colour must round-trip exactly through its index.
  for (uint i = 0; i < 200; i++) pixels.push_back(0xFF000000u | MakeColor((i * 37) & 0xFC, (i * 11) & 0xFC, i & 0xFC));
  Instance * b = MakeBitmap<uint>(20, 10, PixelFormat::pixelFormat888, pixels);
  ColorAlpha * palette = Bitmap_Quantize(b, 0, 255);
  ASSERT_NE(palette, nullptr);
  for (int i = 0; i < 200; i++) EXPECT_EQ(palette[Pixel<byte>(b, i % 20, i / 20)], pixels[(size_t)i]) << i;
}

TEST_F(QuantizeTest, ManyColoursAreMergedIntoTheRange) {
  std::vector<uint> pixels;
  // 4096 varied opaque colours squeezed into indices 10 to 25, which is 16 entries. Every used
  // index must lie in that range and keep alpha 255.
  for (uint i = 0; i < 64 * 64; i++) pixels.push_back(0xFF000000u | (i * 2654435761u >> 8));
  // Counted before the bitmap is made, so the one extra block after Bitmap_Free is the instance
  // itself.
  const int before = LivePooledBlocks();
  Instance * b = MakeBitmap<uint>(64, 64, PixelFormat::pixelFormat888, pixels);
  ColorAlpha * palette = Bitmap_Quantize(b, 10, 25);
  ASSERT_NE(palette, nullptr);
  std::set<int> used;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) used.insert(Pixel<byte>(b, x, y));
  EXPECT_LE(used.size(), 16u);
  EXPECT_GE(*used.begin(), 10);
  EXPECT_LE(*used.rbegin(), 25);
  for (int i : used) EXPECT_EQ(AlphaOf(palette[i]), 255);
  /* The tree is gone: freeing the bitmap leaves nothing behind. */
  Bitmap_Free(b);
  EXPECT_EQ(LivePooledBlocks(), before + 1); /* the bitmap instance itself */
}

TEST_F(QuantizeTest, TransparentPixelsTakeIndexZero) {
  Instance * b =
      MakeBitmap<uint>(2, 2, PixelFormat::pixelFormat888, {0x00000000u, 0xFF000000u, 0x00FFFFFFu, 0xFF102030u});
  // With transparent set, the alpha-0 pixels at (0,0) and (0,1) take index 0, including
  // 0x00FFFFFF. The range starts at 1, so the opaque pixels get nonzero indices.
  Bitmap::Of(b)->transparent = true;
  ASSERT_NE(Bitmap_Quantize(b, 1, 255), nullptr);
  EXPECT_EQ(Pixel<byte>(b, 0, 0), 0);
  EXPECT_EQ(Pixel<byte>(b, 0, 1), 0);
  EXPECT_NE(Pixel<byte>(b, 1, 0), 0);
  EXPECT_NE(Pixel<byte>(b, 1, 1), 0);
  EXPECT_EQ(Bitmap_Quantize(b, 7, 3), nullptr); /* end below start */
}

/* An 8-bit 4 x 4 picture: a black shape (index 1) on an index-0 background, saved as BMP. */
class GrayedTest : public GraphicsFixture {
 protected:
  // 4 x 4 with stride 4 and a palette. Index 0 is white and index 1 is the shape colour, set at
  // (1,1) and (1,2); every other pixel is 0.
  std::string ShapeFile(Color shape) {
    Instance * b = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, 4, 4, 4, PixelFormat::pixelFormat8, true));
    BitmapData * d = Bitmap::Of(b);
    d->palette[0] = 0xFFFFFFFF;
    d->palette[1] = OpaqueColor(shape);
    d->picture[1 * 4 + 1] = 1;
    d->picture[2 * 4 + 1] = 1;
    const std::string name = Path("shape.bmp");
    EXPECT_TRUE(Bitmap_Save(b, name.c_str(), nullptr, nullptr));
    return name;
  }
};

TEST_F(GrayedTest, DarkShapeGetsGreyWithAWhiteShadow) {
  const std::string name = ShapeFile(0x000000);
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_LoadGrayed(b, name.c_str(), nullptr, nullptr));
  const BitmapData * d = Bitmap::Of(b);
  EXPECT_EQ(d->pixelFormat, PixelFormat::pixelFormat888);
  EXPECT_TRUE(d->transparent);
  // The white background becomes transparent 0 and the black shape becomes 0xFF808080. A white
  // shadow falls one pixel right and down, at (2,2) and (2,3).
  const uint expected[4][4] = {
      {0, 0, 0, 0}, {0, 0xFF808080, 0, 0}, {0, 0xFF808080, 0xFFFFFFFF, 0}, {0, 0, 0xFFFFFFFF, 0}};
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) EXPECT_EQ(Pixel<uint>(b, x, y), expected[y][x]) << x << "," << y;
}

TEST_F(GrayedTest, LightShapeHasNoShadow) {
  const std::string name = ShapeFile(0xC0C0C0);
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_LoadGrayed(b, name.c_str(), nullptr, nullptr));
  // A light shape becomes 0xFFD4D0C8 and casts no shadow at (2,2).
  EXPECT_EQ(Pixel<uint>(b, 1, 1), 0xFFD4D0C8u);
  EXPECT_EQ(Pixel<uint>(b, 2, 2), 0u);
}

TEST_F(GrayedTest, RGBAPicturesKeepTheirAlpha) {
  Instance * source = MakeBitmap<uint>(2, 1, PixelFormat::pixelFormatRGBA, {0x40101010u, 0xFFF0F0F0u});
  const std::string name = Path("rgba.png");
  ASSERT_TRUE(Bitmap_Save(source, name.c_str(), nullptr, nullptr));
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_LoadGrayed(b, name.c_str(), nullptr, nullptr));
  // The translucent dark pixel keeps alpha 0x40 with grey 808080. The opaque light one becomes
  // 0xFFD4D0C8, and the result is marked alphaBlend.
  EXPECT_EQ(Pixel<uint>(b, 0, 0), 0x40808080u);
  EXPECT_EQ(Pixel<uint>(b, 1, 0), 0xFFD4D0C8u);
  EXPECT_TRUE(Bitmap::Of(b)->alphaBlend);
}

TEST_F(GrayedTest, MonochromeDrawsOnlyTheShadowOfBlack) {
  const std::string name = ShapeFile(0x000000);
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_LoadMonochrome(b, name.c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap::Of(b)->transparent);
  // Only the shadow positions (2,2) and (2,3) are white; the shape and the background are 0.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(Pixel<uint>(b, x, y), (x == 2 && (y == 2 || y == 3)) ? 0xFFFFFFFFu : 0u) << x << "," << y;
  EXPECT_FALSE(Bitmap_LoadMonochrome(b, Path("missing.bmp").c_str(), nullptr, nullptr));
}

TEST_F(GrayedTest, LoadTMarksTheBitmapTransparent) {
  const std::string name = ShapeFile(0x000000);
  Instance * b = NewBitmap();
  ASSERT_TRUE(Bitmap_LoadT(b, name.c_str(), nullptr, nullptr));
  EXPECT_TRUE(Bitmap::Of(b)->transparent);
  // Loading keeps the 8-bit index (1 at (1,1)) and sets the transparent flag.
  EXPECT_EQ(Pixel<byte>(b, 1, 1), 1);
  /* Given a display system, the picture is made device-dependent for it: the frame-buffer
     driver's systems take 888. */
  if (!zovra::sys::Mutex::_class) {
    // The mutex module is needed before an LFB display system is created, as in the drawing
    // fixture.
    ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
  }
  Instance * system = DisplaySystem::New();
  zovra::com::eInstance_IncRef(system);
  ASSERT_TRUE(DisplaySystem_Create(system, "LFB", nullptr, false));
  ASSERT_TRUE(Bitmap_LoadT(b, name.c_str(), nullptr, system));
  EXPECT_EQ(Bitmap::Of(b)->pixelFormat, PixelFormat::pixelFormat888);
  EXPECT_EQ(Bitmap::Of(b)->displaySystem, system);
  EXPECT_TRUE(Bitmap::Of(b)->transparent);
  // The bitmap is freed before the system's reference is dropped.
  Bitmap_Free(b);
  zovra::com::eInstance_DecRef(system);
}

TEST_F(GrayedTest, LoadPaletteReadsBMPPalettesAndQuantisesOthers) {
  const std::string name = ShapeFile(0x123456);
  ColorAlpha * palette = LoadPalette(name.c_str(), nullptr);
  ASSERT_NE(palette, nullptr);
  // A BMP's own palette is returned, with entry 1 made opaque. The caller frees it with
  // eSystem_Delete.
  EXPECT_EQ(palette[1], 0xFF123456u);
  eSystem_Delete(palette);

  Instance * b = MakeBitmap<uint>(2, 2, PixelFormat::pixelFormat888, std::vector<uint>(4, 0xFF336699u));
  ASSERT_TRUE(Bitmap_Save(b, Path("one.png").c_str(), nullptr, nullptr));
  palette = LoadPalette(Path("one.png").c_str(), nullptr);
  ASSERT_NE(palette, nullptr);
  // A PNG has no palette, so it is quantised; its single colour lands at entry 0.
  EXPECT_EQ(palette[0], 0xFF336699u);
  eSystem_Delete(palette);

  // 768 raw bytes hold three bytes per entry, each value shifted left by 2: 0x3F becomes 0xFC and
  // 0x20 becomes 0x80, giving 0xFFFC0080.
  ASSERT_TRUE(WriteFileBytes(Path("levels.rgb"), std::string("\x3F\x00\x20", 3) + std::string(765, '\0')));
  palette = LoadPalette(Path("levels.rgb").c_str(), nullptr);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette[0], 0xFFFC0080u);
  eSystem_Delete(palette);
  // 767 bytes, one short of 768, so loading fails with null.
  ASSERT_TRUE(WriteFileBytes(Path("short.rgb"), std::string(767, '\0')));
  EXPECT_EQ(LoadPalette(Path("short.rgb").c_str(), nullptr), nullptr);
}

}  // namespace
