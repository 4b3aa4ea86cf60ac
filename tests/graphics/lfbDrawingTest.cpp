/* The frame-buffer driver's primitives, pixel-exact on every drawable format, on bitmaps and on
   its own displays; a seeded fuzz of random primitives with far coordinates and random clips on
   pictures fenced by guard bytes. */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "system/mutex.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

// Fixture for frame-buffer drawing tests. Each test may register the mutex module, and every
// instance it passes through Held has one reference dropped in TearDown.
class LfbDrawingTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // The mutex module is registered only when its class is not yet set, so a later test in the
    // same process skips the step.
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
  }
  void TearDown() override {
    // Held instances are released before the base fixture's own teardown runs.
    for (Instance * i : held) zovra::com::eInstance_DecRef(i);
    held.clear();
    GraphicsFixture::TearDown();
  }
  // Records the instance for release in TearDown and returns it unchanged, so a call can be
  // wrapped inline.
  Instance * Held(Instance * i) {
    held.push_back(i);
    return i;
  }
  /* A surface on a new zero-filled bitmap. */
  Instance * SurfaceOn(P format, int w, int h, Instance ** bitmap = nullptr, const Box * clip = nullptr) {
    // The bitmap is allocated with stride argument 0 and origin 0,0; the optional clip is handed
    // to Bitmap_GetSurface. Only the surface goes on the held list; the bitmap is returned through
    // `bitmap` when asked for.
    Instance * b = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, w, h, 0, format, false));
    if (bitmap) *bitmap = b;
    Instance * s = Bitmap_GetSurface(b, 0, 0, clip);
    EXPECT_NE(s, nullptr);
    return Held(s);
  }
  // Reads one stored value with no colour conversion. The index counts pixels, not bytes, and is
  // built in 64 bits. The depth shift picks the element width: 0 reads a byte, 1 a 16-bit value,
  // anything else 32 bits. Example: stride 24 at (23, 15) reads element 15 * 24 + 23 = 383.
  static uint Raw(Instance * b, int x, int y) {
    const BitmapData * d = Bitmap::Of(b);
    const uint64 i = (uint64)y * d->stride + x;
    switch (GetColorDepthShifts(d->pixelFormat)) {
    case 0: return d->picture[i];
    case 1: return reinterpret_cast<uint16 *>(d->picture)[i];
    default: return reinterpret_cast<uint *>(d->picture)[i];
    }
  }
  /* The points of `b` that are not 0. */
  static std::set<std::pair<int, int>> Drawn(Instance * b) {
    // The scan runs to width, not stride, so padding past the last column never counts as drawn.
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < Bitmap::Of(b)->height; y++)
      for (int x = 0; x < Bitmap::Of(b)->width; x++)
        if (Raw(b, x, y)) points.insert({x, y});
    return points;
  }
  std::vector<Instance *> held;
};

using Points = std::set<std::pair<int, int>>;

// Only meaningful for surfaces made by the frame-buffer driver, whose driverData is an LFBSurface
// record.
LFBSurface * RecordOfSurface(Instance * s) { return static_cast<LFBSurface *>(Surface::Of(s)->driverData); }

TEST_F(LfbDrawingTest, ShapesArePixelExactOnEveryFormat) {
  const ColorAlpha fg = 0xFF30A050, bg = 0xFFC08010;
  // Expected raw values per format. 888 stores the colour as given, RGBA swaps red and blue, the
  // 16-bit formats pack through To565/To555/To444, and 8-bit stores the closest default-palette
  // index in 0..255.
  const struct {
    P format;
    uint fgValue, bgValue;
  } formats[] = {
      {P::pixelFormat888, fg, bg},
      {P::pixelFormatRGBA, SwapRedBlue(fg), SwapRedBlue(bg)},
      {P::pixelFormat565, To565(ColorOf(fg)), To565(ColorOf(bg))},
      {P::pixelFormat555, To555(ColorOf(fg)), To555(ColorOf(bg))},
      {P::pixelFormat444, To444(ColorOf(fg)), To444(ColorOf(bg))},
      {P::pixelFormat8, (uint)BestColorMatch(GetDefaultPalette(), 0, 255, ColorOf(fg)),
       (uint)BestColorMatch(GetDefaultPalette(), 0, 255, ColorOf(bg))},
  };
  for (const auto & f : formats) {
    Instance * b = nullptr;
    Instance * s = SurfaceOn(f.format, 24, 16, &b);
    Surface_SetForeground(s, fg);
    Surface_SetBackground(s, bg);
    // Rectangle draws an outline in the foreground colour and Area fills with the background
    // colour, as the expected values below show. PutPixel at x 24 is one past the 24-wide bitmap.
    Surface_Rectangle(s, 2, 3, 9, 7);
    Surface_Area(s, 12, 2, 14, 4);
    Surface_DrawLine(s, 16, 1, 22, 4); /* flat: dx 6 > dy 3 */
    Surface_PutPixel(s, 23, 15);
    Surface_PutPixel(s, 24, 15); /* outside */
    // The flat line advances one pixel per x and raises y every second column: y runs 1, 1, 2, 2,
    // 3, 3, 4 for x 16 to 22.
    Points outline, area, line = {{16, 1}, {17, 1}, {18, 2}, {19, 2}, {20, 3}, {21, 3}, {22, 4}};
    for (int x = 2; x <= 9; x++) outline.insert({x, 3}), outline.insert({x, 7});
    for (int y = 3; y <= 7; y++) outline.insert({2, y}), outline.insert({9, y});
    for (int y = 2; y <= 4; y++)
      for (int x = 12; x <= 14; x++) area.insert({x, y});
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 24; x++) {
        const std::pair<int, int> p{x, y};
        // Area and outline do not overlap. Every pixel outside the shapes must still be 0, which
        // checks that nothing is drawn past a shape.
        const uint want = area.count(p)                                                 ? f.bgValue
                          : (outline.count(p) || line.count(p) || (x == 23 && y == 15)) ? f.fgValue
                                                                                        : 0;
        ASSERT_EQ(Raw(b, x, y), want) << (int)f.format << " at " << x << "," << y;
      }
    // Looks up the "bitmap" property and calls its getter through a cast to a one-argument
    // function. It must return the bitmap the surface was taken from.
    zovra::com::Property * target = zovra::com::eClass_FindProperty(Surface::_class, "bitmap", app);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(reinterpret_cast<Instance * (*)(Instance *)>(target->Get)(s), b);
    // GetPixel converts back to ColorAlpha: 888 returns bg exactly, 565 returns the unpacked
    // colour made opaque, and 8-bit returns the palette entry. For RGBA the test expects 0.
    if (f.format == P::pixelFormat888) {
      EXPECT_EQ(Surface_GetPixel(s, 12, 2), bg);
    }
    if (f.format == P::pixelFormat565) {
      EXPECT_EQ(Surface_GetPixel(s, 12, 2), OpaqueColor(From565(f.bgValue)));
    }
    if (f.format == P::pixelFormat8) {
      EXPECT_EQ(Surface_GetPixel(s, 12, 2), GetDefaultPalette()[f.bgValue]);
    }
    if (f.format == P::pixelFormatRGBA) {
      EXPECT_EQ(Surface_GetPixel(s, 12, 2), 0u);
    }
    // x 30 lies outside the bitmap, so the read gives 0.
    EXPECT_EQ(Surface_GetPixel(s, 30, 2), 0u);
  }
}

TEST_F(LfbDrawingTest, PatternsRunAsTheLineIsDrawn) {
  Instance * b = nullptr;
  Instance * s = SurfaceOn(P::pixelFormat888, 32, 32, &b);
  Surface_SetForeground(s, 0xFFFFFFFF);
  // Only bit 15 is set, so only the first pixel drawn is lit. Because the reversed line starts at
  // x 2, that pixel is (2, 5).
  Surface_LineStipple(s, 0x8000);
  Surface_DrawLine(s, 10, 5, 2, 5); /* reversed: drawn left to right, first pixel bit 15 */
  EXPECT_EQ(Drawn(b), (Points{{2, 5}}));

  Surface_SetBackground(s, 0); /* transparent black: Clear overwrites anyway */
  Surface_Clear(s, ClearType::colorBuffer);
  Surface_LineStipple(s, 0xAAAA);
  // The line has ten pixels, one per y from 0 to 9. 0xAAAA alternates bits and starts with bit 15
  // set, so y 0, 2, 4, 6 and 8 are lit.
  Surface_DrawLine(s, 3, 0, 5, 9); /* steep: one rotation per pixel */
  Points steep;
  for (const auto & p : Drawn(b)) steep.insert(p);
  EXPECT_EQ(steep.size(), 5u);
  for (const auto & p : steep) EXPECT_EQ(p.second % 2, 0) << p.first << "," << p.second;

  Surface_Clear(s, ClearType::colorBuffer);
  Surface_LineStipple(s, 0xF0F0);
  Surface_Rectangle(s, 0, 0, 9, 9);
  /* Each side starts from the stored pattern. Sides drawn forwards read bit 15, then bits 0, 1, ...
     (rotated right); reversed sides (bottom, left) read bits 15, 14, ... (rotated left). */
  for (int k = 0; k <= 9; k++) {
    // Traced for 0xF0F0. Forwards reads bit 15 (on) at k 0, bits 0–3 (off) at k 1–4, bits 4–7 (on)
    // at k 5–8 and bit 8 (off) at k 9. Backwards reads bits 15–12 (on) at k 0–3, bits 11–8 (off)
    // at k 4–7 and bits 7–6 (on) at k 8–9.
    const bool forwards = k == 0 || (k >= 5 && k <= 8), backwards = k <= 3 || k >= 8;
    EXPECT_EQ(Raw(b, k, 0) != 0, forwards || k == 9) << k; /* (9, 0) starts the right side */
    EXPECT_EQ(Raw(b, 9, k) != 0, forwards || k == 9) << k; /* (9, 9) ends the bottom row */
    EXPECT_EQ(Raw(b, k, 9) != 0, backwards) << k;
    EXPECT_EQ(Raw(b, 0, k) != 0, backwards) << k;
  }

  Surface_Clear(s, ClearType::colorBuffer);
  // A zero stipple must draw every pixel; the full diagonal expected below depends on it.
  Surface_LineStipple(s, 0);
  // Box ends are inclusive: 0..10 yields the 11 diagonal pixels.
  const Box small{0, 0, 10, 10};
  Surface_Clip(s, &small);
  // At x 0 the line reaches y = -5 + 25 * 10 / 15 ≈ 11.7, past the bottom at 10, so nothing inside
  // the box is drawn.
  Surface_DrawLine(s, -10, -5, 5, 20); /* clipped start lands below the box */
  EXPECT_TRUE(Drawn(b).empty());
  // The span INT32_MAX - INT32_MIN, 2^32 - 1, does not fit an int. The test still expects exactly
  // the box's 11 diagonal pixels.
  Surface_DrawLine(s, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); /* through the box's diagonal */
  Points diagonal;
  for (int k = 0; k <= 10; k++) diagonal.insert({k, k});
  EXPECT_EQ(Drawn(b), diagonal);
  // A null clip resets the box to the whole 32-wide surface, giving right 31.
  Surface_Clip(s, nullptr);
  EXPECT_EQ(Surface::Of(s)->box.right, 31);
}

TEST_F(LfbDrawingTest, AreasFillOrBlendByAlphaWrite) {
  Instance * b = nullptr;
  Instance * s = SurfaceOn(P::pixelFormat888, 8, 12, &b);
  Surface_SetBackground(s, 0xFF102030);
  // Reversed x ends are swapped and the fill still happens. With reversed y ends nothing is drawn,
  // as the next check shows.
  Surface_Area(s, 5, 5, 1, 9); /* x ends exchanged */
  Points filled;
  for (int y = 5; y <= 9; y++)
    for (int x = 1; x <= 5; x++) filled.insert({x, y});
  EXPECT_EQ(Drawn(b), filled);
  Surface_Area(s, 1, 9, 5, 5); /* y ends are not: nothing */
  EXPECT_EQ(Drawn(b), filled);

  const struct {
    AlphaWriteMode mode;
    uint alpha; /* of a pixel that was 0xFF102030 */
  } modes[] = {{AlphaWriteMode::write, 128}, {AlphaWriteMode::dontWrite, 255}, {AlphaWriteMode::blend, 255}};
  for (const auto & m : modes) {
    // Each mode starts from an opaque fill of the whole 8 x 12 bitmap, so the old pixel is always
    // 0xFF102030.
    Surface_SetBackground(s, 0xFF102030);
    Surface_Area(s, 0, 0, 7, 11);
    Surface::Of(s)->alphaWrite = m.mode;
    Surface_SetBackground(s, 0x80FFFFFF);
    Surface_Area(s, 0, 0, 7, 11);
    /* c = bg a / 255 + old (255 - a) / 255, each term truncated */
    const uint r = 255 * 128 / 255 + 0x10 * 127 / 255, g = 255 * 128 / 255 + 0x20 * 127 / 255;
    EXPECT_EQ(Raw(b, 3, 3), (m.alpha << 24) | (r << 16) | (g << 8) | (128 + 0x30 * 127 / 255)) << (int)m.mode;
  }
  /* Clear overwrites, translucent background included. */
  Surface_SetBackground(s, 0x40ABCDEF);
  // alphaWrite is still blend from the last loop pass, yet Clear stores the translucent value raw.
  Surface_Clear(s, ClearType::colorBuffer);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 8; x++) ASSERT_EQ(Raw(b, x, y), 0x40ABCDEFu);
  Surface_SetBackground(s, 0xFF000000);
  Surface_Clear(s, ClearType::depthBuffer); /* clears nothing */
  EXPECT_EQ(Raw(b, 0, 0), 0x40ABCDEFu);

  /* 16-bit targets blend through colours. */
  Instance * b565 = nullptr;
  // The new 565 surface keeps its default alphaWrite. White at alpha 0x80 over zero gives 255 *
  // 128 / 255 = 128 in each channel before packing.
  Instance * s565 = SurfaceOn(P::pixelFormat565, 4, 4, &b565);
  Surface_SetBackground(s565, 0x80FFFFFF);
  Surface_Area(s565, 0, 0, 3, 3);
  EXPECT_EQ(Raw(b565, 1, 1), To565(MakeColor(128, 128, 128)));
}

TEST_F(LfbDrawingTest, FormatsWithoutColoursKeepTheirValues) {
  // For these two formats SetForeground must leave the driver record's foreground unchanged, and a
  // pixel put then read gives 0.
  for (P format : {P::pixelFormatAlpha, P::pixelFormat4}) {
    Instance * b = nullptr;
    Instance * s = SurfaceOn(format, 8, 8, &b);
    const uint before = RecordOfSurface(s)->foreground;
    Surface_SetForeground(s, 0xFF123456);
    EXPECT_EQ(RecordOfSurface(s)->foreground, before);
    Surface_PutPixel(s, 1, 1);
    EXPECT_EQ(Surface_GetPixel(s, 1, 1), 0u);
  }
}

TEST_F(LfbDrawingTest, TextDisplaysWorkInCells) {
  Instance * system = Held(DisplaySystem::New());
  zovra::com::eInstance_IncRef(system);
  ASSERT_TRUE(DisplaySystem_Create(system, "LFB", nullptr, false));
  EXPECT_EQ(DisplaySystem::Of(system)->pixelFormat, P::pixelFormat888);
  DisplaySystem::Of(system)->flags |= displayText;
  Instance * display = Held(Display::New());
  zovra::com::eInstance_IncRef(display);
  ASSERT_TRUE(Display_Create(display, system, nullptr));
  auto * record = static_cast<LFBDisplay *>(Display::Of(display)->driverData);
  ASSERT_NE(record, nullptr);
  Instance * back = record->bitmap;
  // The back bitmap holds one 16-bit cell per character, 80 x 25. Its palette is copied from the
  // default and released at the end of this test.
  ASSERT_TRUE(Bitmap_Allocate(back, nullptr, 80, 25, 0, P::pixelFormatText, false));
  Bitmap::Of(back)->palette = static_cast<ColorAlpha *>(eSystem_New(paletteBytes));
  memcpy(Bitmap::Of(back)->palette, GetDefaultPalette(), paletteBytes);
  // With 8 x 16 cells, 640 x 400 pixels is 80 x 25 cells. The pixel clip 639, 399 becomes box
  // right 639 / 8 = 79 and bottom 399 / 16 = 24.
  Display::Of(display)->width = 640;
  Display::Of(display)->height = 400;
  const Box clip{0, 0, 639, 399};
  Instance * s = Held(Display_GetSurface(display, 0, 0, &clip));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Surface::Of(s)->box.right, 79);
  EXPECT_EQ(Surface::Of(s)->box.bottom, 24);
  Surface_SetForeground(s, 0xFFFFFFFF); /* palette entry 15 */
  // Pixel (12, 35) falls in cell (12 / 8, 35 / 16) = (1, 2). Each cell stores the colour index in
  // the high byte and the character in the low byte.
  Surface_WriteText(s, 12, 35, "AB", 2);
  EXPECT_EQ(Raw(back, 1, 2), 0x0F00u | 'A');
  EXPECT_EQ(Raw(back, 2, 2), 0x0F00u | 'B');
  const Box right{16, 0, 639, 399};
  Surface_Clip(s, &right);
  // The clip starts at pixel 16, which is cell 2, so "x" and "y" in cells 0 and 1 are dropped and
  // "z" lands in cell 2.
  Surface_WriteText(s, 0, 0, "xyz", 3); /* starts left of the box: loses its first two */
  EXPECT_EQ(Raw(back, 0, 0), 0u);
  EXPECT_EQ(Raw(back, 2, 0), 0x0F00u | 'z');
  int w = 0, h = 0;
  // Extents come in pixels: five characters of 8 x 16 give 40 x 16.
  Surface_TextExtent(s, "hello", 5, &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 16);
  // The font argument is only the address of w here. While displayText is set the test expects the
  // same 40 pixels as TextExtent.
  DisplaySystem_FontExtent(system, (Font)&w, "hello", 5, &w, &h);
  EXPECT_EQ(w, 40);
  DisplaySystem::Of(system)->flags &= ~displayText;
  DisplaySystem_FontExtent(system, (Font)&w, "hello", 5, &w, &h); /* another driver's font: none */
  EXPECT_EQ(w + h, 0);
  EXPECT_EQ(Surface_GetPixel(s, 20, 0), 0u); /* cells have no colour */
  // The pointer is set to null after release, so the bitmap no longer refers to freed memory when
  // Bitmap_Free runs.
  eSystem_Delete(Bitmap::Of(back)->palette);
  Bitmap::Of(back)->palette = nullptr;
  Bitmap_Free(back);
}

TEST_F(LfbDrawingTest, SelfManagedDisplaysResizeAndPalettesMatch) {
  Instance * system = Held(DisplaySystem::New());
  zovra::com::eInstance_IncRef(system);
  ASSERT_TRUE(DisplaySystem_Create(system, "LFB", nullptr, false));
  Instance * display = Held(Display::New());
  zovra::com::eInstance_IncRef(display);
  ASSERT_TRUE(Display_Create(display, system, nullptr));
  auto * record = static_cast<LFBDisplay *>(Display::Of(display)->driverData);
  ASSERT_TRUE(record->selfManaged);
  // The self-managed back bitmap is sized to the display: stride 30 and size 30 * 20 = 600 pixels.
  ASSERT_TRUE(Display_Resize(display, 30, 20));
  BitmapData * back = Bitmap::Of(record->bitmap);
  EXPECT_EQ(back->stride, 30u);
  EXPECT_EQ(back->size, 600u);
  EXPECT_EQ(back->pixelFormat, P::pixelFormat888);
  // 70000 * 70000 is about 4.9 billion pixels. The failed resize must leave the previous 30 x 20
  // allocation untouched.
  EXPECT_FALSE(Display_Resize(display, 70000, 70000)); /* past the picture limit */
  EXPECT_EQ(back->width, 30);
  EXPECT_EQ(back->size, 600u);

  ColorAlpha palette[256];
  // A grey ramp, entry i = (i, i, i), which SetPalette copies into the back bitmap and from which
  // it builds the lookup tables.
  for (int i = 0; i < 256; i++) palette[i] = OpaqueColor(MakeColor(i, i, i));
  Display_SetPalette(display, palette, true);
  for (uint i = 0; i < rgbLookupSize; i++) ASSERT_NE(record->rgbLookup[i], 0) << i; /* index 0 never */
  EXPECT_EQ(back->palette[77], palette[77]);
  EXPECT_EQ(record->lightTable[255][0], record->rgbLookup[0]);
  EXPECT_EQ(record->lightTable[200][16], record->rgbLookup[To555(MakeColor(100, 100, 100))]);
  // A null palette restores the defaults: the lookup matches DefaultRgbLookup byte for byte and
  // the palette matches the default one.
  Display_SetPalette(display, nullptr, true);
  EXPECT_EQ(memcmp(record->rgbLookup, DefaultRgbLookup(), rgbLookupSize), 0);
  EXPECT_EQ(back->palette[77], GetDefaultPalette()[77]);
  EXPECT_EQ(DefaultRgbLookup()[To555(ColorOf(GetDefaultPalette()[240]))], 240);
}

TEST_F(LfbDrawingTest, CreateAndDestroyLeaveNoBlocks) {
  const Box clip{0, 0, 31, 31};
  auto round = [&] {
    Instance * system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    DisplaySystem_Create(system, "LFB", nullptr, false);
    Instance * display = Display::New();
    zovra::com::eInstance_IncRef(display);
    Display_Create(display, system, nullptr);
    Display_Resize(display, 32, 32);
    Display_Resize(display, 40, 8);
    Display::Of(display)->width = 40;
    Display::Of(display)->height = 8;
    Instance * s = Display_GetSurface(display, 0, 0, &clip);
    Surface_SetBackground(s, 0xFF00FF00);
    Surface_Clear(s, ClearType::colorBuffer);
    zovra::com::eInstance_DecRef(s);
    Instance * b = Bitmap::New();
    zovra::com::eInstance_IncRef(b);
    Bitmap_Allocate(b, nullptr, 9, 9, 0, P::pixelFormat565, true);
    zovra::com::eInstance_DecRef(Bitmap_GetSurface(b, 1, 1, nullptr));
    zovra::com::eInstance_DecRef(b);
    zovra::com::eInstance_DecRef(display);
    zovra::com::eInstance_DecRef(system);
  };
  // The first round runs before the count is taken, so anything a first use allocates and keeps is
  // already in the baseline. Thirty more rounds must then leave the live pooled block count
  // unchanged.
  round();
  const int before = LivePooledBlocks();
  for (int i = 0; i < 30; i++) round();
  EXPECT_EQ(LivePooledBlocks(), before);
}

/* A picture with guard bytes on both sides, put in place of the bitmap's own. */
struct Fenced {
  // Random guard bytes on each side of the picture. Any write outside it changes bytes that are
  // compared against a snapshot.
  static constexpr size_t guard = 64;
  std::vector<byte> bytes;
  byte * own = nullptr;
  // Points the bitmap's picture into the vector and keeps the original pointer in `own`, to be
  // restored before the bitmap is released. The vector must not be resized while it is in use.
  Fenced(Instance * b, fuzz::Rng & rng) {
    BitmapData * d = Bitmap::Of(b);
    bytes.resize(d->sizeBytes + 2 * guard);
    for (byte & x : bytes) x = rng.Byte();
    own = d->picture;
    d->picture = bytes.data() + guard;
  }
};

TEST_F(LfbDrawingTest, RandomPrimitivesStayInsidePictureAndBox) {
  const P formats[] = {P::pixelFormat888, P::pixelFormatRGBA, P::pixelFormat565, P::pixelFormat555,
                       P::pixelFormat444, P::pixelFormat8,    P::pixelFormatText};
  // A quarter of values fall anywhere in 32 bits, a quarter within 2 of an int32 limit, and half
  // in -20..39, near the small bitmaps.
  auto coordinate = [](fuzz::Rng & rng) -> int {
    switch (rng.Below(4)) {
    case 0: return (int)(uint32)rng.Next(); /* anywhere in the 32-bit range */
    case 1: return rng.OneIn(2) ? INT32_MIN + (int)rng.Below(3) : INT32_MAX - (int)rng.Below(3);
    default: return (int)rng.Below(60) - 20;
    }
  };
  fuzz::Run(1500, [&](fuzz::Rng & rng, uint64_t) {
    const P format = formats[rng.Below(7)];
    const int w = 1 + (int)rng.Below(40), h = 1 + (int)rng.Below(30);
    Instance * b = Bitmap::New();
    zovra::com::eInstance_IncRef(b);
    ASSERT_TRUE(Bitmap_Allocate(b, nullptr, w, h, 0, format, false));
    Fenced fence(b, rng);
    // The snapshot covers both the guards and the random picture contents, so unchanged pixels can
    // be compared byte for byte.
    const std::vector<byte> before = fence.bytes;
    // The clip may be inverted or huge. One time in three no clip is passed, and one time in three
    // the clip is replaced afterwards.
    const Box clip{coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng)};
    const int ox = (int)rng.Below(20) - 10, oy = (int)rng.Below(20) - 10;
    Instance * s = Bitmap_GetSurface(b, ox, oy, rng.OneIn(3) ? nullptr : &clip);
    ASSERT_NE(s, nullptr);
    if (rng.OneIn(3)) {
      const Box again{coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng)};
      Surface_Clip(s, &again);
    }
    // The box is read after all clipping and is the only region that may change.
    const Box box = Surface::Of(s)->box;
    bool cleared = false;
    for (int op = 0; op < 6; op++) {
      Surface_SetForeground(s, (ColorAlpha)rng.Next());
      Surface_SetBackground(s, (ColorAlpha)rng.Next());
      Surface_LineStipple(s, (uint)rng.Next());
      Surface::Of(s)->alphaWrite = (AlphaWriteMode)rng.Below(3);
      const int x1 = coordinate(rng), y1 = coordinate(rng), x2 = coordinate(rng), y2 = coordinate(rng);
      // Cases 2 and 3 force exactly horizontal and vertical lines through their own code paths.
      switch (rng.Below(7)) {
      case 0: Surface_PutPixel(s, x1, y1); break;
      case 1: Surface_DrawLine(s, x1, y1, x2, y2); break;
      case 2: Surface_DrawLine(s, x1, y1, x2, y1); break;
      case 3: Surface_DrawLine(s, x1, y1, x1, y2); break;
      case 4: Surface_Rectangle(s, x1, y1, x2, y2); break;
      case 5: Surface_Area(s, x1, y1, x2, y2); break;
      default:
        Surface_Clear(s, ClearType::colorBuffer);
        cleared = true;
        break;
      }
    }
    /* Guards intact; inside the picture only pixels of the box (moved by the origin) changed,
       except a whole-picture Clear, which the box covers whenever it runs. */
    const BitmapData * d = Bitmap::Of(b);
    const size_t pixelBytes = (size_t)1 << GetColorDepthShifts(format);
    for (size_t i = 0; i < Fenced::guard; i++) {
      ASSERT_EQ(fence.bytes[i], before[i]) << "guard before, byte " << i;
      ASSERT_EQ(fence.bytes[Fenced::guard + d->sizeBytes + i], before[Fenced::guard + d->sizeBytes + i])
          << "guard after, byte " << i;
    }
    const bool text = format == P::pixelFormatText;
    // Text origins are turned into cells by integer division, which truncates toward zero: ox -10
    // gives cx -1 and 9 gives 1.
    const int64 cx = text ? ox / 8 : ox, cy = text ? oy / 16 : oy;
    for (int64 y = 0; y < h; y++)
      for (int64 x = 0; x < (int64)d->stride; x++) {
        const int64 sx = x - cx, sy = y - cy;
        if (sx >= box.left && sx <= box.right && sy >= box.top && sy <= box.bottom) continue;
        // A Clear counts as whole-picture only when the stride equals the surface width. With
        // padding, the box rule still applies.
        const bool wholeClear = cleared && d->stride == (uint)Surface::Of(s)->width;
        if (wholeClear) continue;
        const size_t at = Fenced::guard + (size_t)(y * d->stride + x) * pixelBytes;
        ASSERT_EQ(memcmp(&fence.bytes[at], &before[at], pixelBytes), 0) << "pixel " << x << "," << y;
      }
    zovra::com::eInstance_DecRef(s);
    // The original pointer is restored before the release, so the bitmap frees the block
    // Bitmap_Allocate made and not the vector's storage.
    Bitmap::Of(b)->picture = fence.own;
    zovra::com::eInstance_DecRef(b);
  });
}

}  // namespace
