/* The packed colour layouts, the depth and resolution tables, the default palette and the
   colour matcher. */
#include <gtest/gtest.h>

#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;

namespace {

// The fixture is used as it stands; every test here calls the graphics functions directly.
class ColorTest : public GraphicsFixture {};

TEST_F(ColorTest, SixteenBitLayoutsTruncateAndShiftBack) {
  struct Case {
    Color color;
    Color565 c565;
    Color555 c555;
    Color444 c444;
  };
  // 565 keeps the top 5, 6 and 5 bits: 0x080408 gives (8>>3)<<11 | (4>>2)<<5 | 8>>3 = 0x0821. 444
  // keeps the top 4 bits of each channel, so 0x123456 is 0x0135 and 0x080408 is 0.
  const Case cases[] = {
      {0xFFFFFF, 0xFFFF, 0x7FFF, 0x0FFF},
      {0x000000, 0, 0, 0},
      {0x080408, 0x0821, 0x0401, 0x0000},
      {0x123456, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3, (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | 0x56 >> 3,
       0x0135},
  };
  for (const Case & c : cases) {
    EXPECT_EQ(To565(c.color), c.c565) << std::hex << c.color;
    EXPECT_EQ(To555(c.color), c.c555) << std::hex << c.color;
    EXPECT_EQ(To444(c.color), c.c444) << std::hex << c.color;
  }
  // Widening shifts the bits back without filling the low ones, so white comes back as F8FCF8, not
  // FFFFFF.
  EXPECT_EQ(From565(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(From555(0x7FFF), 0xF8F8F8u);
  EXPECT_EQ(From444(0x0FFF), 0xF0F0F0u);
  // Only the red and blue bytes trade places; the alpha byte 0x80 stays.
  EXPECT_EQ(SwapRedBlue(0x80112233u), 0x80332211u);
}

TEST_F(ColorTest, BitClassesAndConversionsAreRegistered) {
  for (const char * name : {"zovra::gfx::Color", "zovra::gfx::ColorAlpha", "zovra::gfx::ColorRGBA",
                            "zovra::gfx::Color565", "zovra::gfx::Color555", "zovra::gfx::Color444"}) {
    zovra::com::Class * cls = zovra::com::eSystem_FindClass(app, name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_EQ(cls->type, zovra::com::bitClass) << name;
  }
  zovra::com::Class * c565 = zovra::com::eSystem_FindClass(app, "zovra::gfx::Color565");
  zovra::com::Property * conversion = zovra::com::eClass_FindProperty(c565, "zovra::gfx::Color", app);
  ASSERT_NE(conversion, nullptr);
  // The Color565 class's property for Color is called through function pointers: Get widens and
  // Set narrows.
  auto to = reinterpret_cast<Color (*)(Color565)>(conversion->Get);
  auto from = reinterpret_cast<Color565 (*)(Color)>(conversion->Set);
  EXPECT_EQ(to(0xFFFF), 0xF8FCF8u);
  EXPECT_EQ(from(0xFFFFFF), 0xFFFF);
}

TEST_F(ColorTest, DepthAndResolutionTables) {
  EXPECT_EQ(GetColorDepthShifts(PixelFormat::pixelFormat4), 0);
  EXPECT_EQ(GetDepthBits(PixelFormat::pixelFormat888), 32);
  EXPECT_EQ(GetDepthBits(PixelFormat::pixelFormat555), 15);
  // The shift is log2 of bytes per pixel: 4-byte RGBA gives 2, 2-byte 565 gives 1. The depth in
  // bits differs from this, for example 32 for 888 and 15 for 555.
  EXPECT_EQ(GetColorDepthShifts(PixelFormat::pixelFormatRGBA), 2);
  EXPECT_EQ(GetColorDepthShifts(PixelFormat::pixelFormat565), 1);
  EXPECT_EQ(GetResolutionWidth(Resolution::res768x480), 768);
  EXPECT_EQ((int)Resolution::res768x480, 21);
  EXPECT_EQ(GetResolutionHeight(Resolution::resText80x25), 25);
  // The value one past res768x480 (21) yields width 0.
  EXPECT_EQ(GetResolutionWidth((Resolution)22), 0);
  zovra::com::Class * formats = zovra::com::eSystem_FindClass(app, "zovra::gfx::PixelFormat");
  ASSERT_NE(formats, nullptr);
  EXPECT_NE(zovra::com::eSystem_FindFunction(app, "zovra::gfx::BestColorMatch"), nullptr);
}

TEST_F(ColorTest, DefaultPaletteFollowsItsRules) {
  const ColorAlpha * p = GetDefaultPalette();
  for (int i = 0; i < 256; i++) EXPECT_EQ(AlphaOf(p[i]), 255) << i;
  EXPECT_EQ(p[6], 0xFFAAAA00u);
  EXPECT_EQ(p[7], 0xFFABABABu);
  EXPECT_EQ(p[15], 0xFFFFFFFFu);
  EXPECT_EQ(p[16], 0xFF000000u);
  // Index 16 + 36r + 6g + b is a colour cube. Here r = 5, g = 2, b = 1 gives FF, 66, 33, so each
  // step is 0x33.
  EXPECT_EQ(p[16 + 36 * 5 + 6 * 2 + 1], 0xFFFF6633u);
  EXPECT_EQ(p[231], 0xFFFFFFFFu);
  EXPECT_EQ(p[233], 0xFF101010u);
  EXPECT_EQ(p[247], 0xFFF0F0F0u);
  EXPECT_EQ(p[250], 0xFF585858u);
  EXPECT_EQ(p[255], 0xFFFFFFFFu);
  // The same pointer comes back on every call.
  EXPECT_EQ(GetDefaultPalette(), p);
}

TEST_F(ColorTest, BestColorMatch) {
  ColorAlpha palette[256] = {};
  palette[0] = 0xFF000000;
  palette[3] = 0xFF102030;
  palette[4] = 0xFF102030; /* a tie: the later index wins */
  palette[9] = 0x00FFFFFF; /* alpha is not compared */
  struct Case {
    int start, end;
    Color rgb;
    int expected;
  };
  // Entries 3 and 4 tie at distance 1 per channel from 0x112131, and 4 wins. A start past the end,
  // or a range holding only index 0 for a non-black colour, yields 0.
  const Case cases[] = {
      {0, 255, 0x000000, 255},                      /* every empty entry is black too: the last one wins */
      {0, 0, 0x000000, 0},     {0, 0, 0x000001, 0}, /* index 0 skipped for non-black: empty range */
      {1, 8, 0x112131, 4},     {0, 9, 0xFEFEFE, 9}, {5, 4, 0x123456, 0},
  };
  for (const Case & c : cases) EXPECT_EQ(BestColorMatch(palette, c.start, c.end, c.rgb), c.expected) << c.start;
  // A null palette yields 0 instead of being read.
  EXPECT_EQ(BestColorMatch(nullptr, 0, 255, 0x123456), 0);
  /* Index 0 is never chosen for a colour other than black while another index is in range. */
  EXPECT_NE(BestColorMatch(GetDefaultPalette(), 0, 255, 0x010101), 0);
}

}  // namespace
