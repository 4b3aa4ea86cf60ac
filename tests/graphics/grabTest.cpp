/* Grabbing: the frame-buffer driver's GrabScreen through Display::Grab (re-allocation on a format
   or size mismatch, the 8-bit palette, the failures), Bitmap::Grab, and a bitmap resource's
   thumbnail drawn by its OnDisplay. */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "object/memory/memory.h"
#include "system/mutex.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

class GrabTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    // Registers the mutex module only while its class is still unset, so later tests in the same
    // process do not register it a second time.
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
  }
  void TearDown() override {
    // Releases each held instance once. Displays are inserted at the front and systems at the
    // back, so every display is released before any system.
    for (Instance * i : held) zovra::com::eInstance_DecRef(i);
    held.clear();
    GraphicsFixture::TearDown();
  }
  /* A frame-buffer display whose back buffer is `format`, `w` x `h`, pixel (x, y) = x + 16 y + 1. */
  Instance * DisplayOf(P format, int w, int h) {
    // Builds a frame-buffer system with no window, then a display on it. The back buffer is
    // re-allocated to the requested format and size and filled with numbered pixels.
    Instance * system = DisplaySystem::New();
    zovra::com::eInstance_IncRef(system);
    held.push_back(system);
    EXPECT_TRUE(DisplaySystem_Create(system, "LFB", nullptr, false));
    Instance * display = Display::New();
    zovra::com::eInstance_IncRef(display);
    // Inserted at the front rather than pushed, so TearDown releases this display ahead of the
    // system it was created on.
    held.insert(held.begin(), display);
    EXPECT_TRUE(Display_Create(display, system, nullptr));
    // The driver's back buffer, reached through the display's driverData, is what Display_Grab
    // reads from.
    Instance * back = static_cast<LFBDisplay *>(Display::Of(display)->driverData)->bitmap;
    EXPECT_TRUE(Bitmap_Allocate(back, nullptr, w, h, 0, format, true));
    BitmapData * b = Bitmap::Of(back);
    // Pixel (x, y) gets x + 16 y + 1, so (2, 1) = 19. For the 10 x 6 screens the largest value is
    // 9 + 80 + 1 = 90, which still fits an 8-bit pixel.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) Put(b, x, y, (uint)(x + 16 * y + 1));
    return display;
  }
  static void Put(BitmapData * b, int x, int y, uint v) {
    // The stride counts pixels, not bytes: the pointer is cast to the pixel type before indexing.
    const size_t at = (size_t)y * b->stride + x;
    // Shifts 0, 1 and 2 mean 1, 2 and 4 bytes per pixel. Put writes nothing for any other shift,
    // while At reads any other shift as 4 bytes.
    if (GetColorDepthShifts(b->pixelFormat) == 0) b->picture[at] = (byte)v;
    if (GetColorDepthShifts(b->pixelFormat) == 1) reinterpret_cast<uint16 *>(b->picture)[at] = (uint16)v;
    if (GetColorDepthShifts(b->pixelFormat) == 2) reinterpret_cast<uint *>(b->picture)[at] = v;
  }
  static uint At(const BitmapData * b, int x, int y) {
    const size_t at = (size_t)y * b->stride + x;
    if (GetColorDepthShifts(b->pixelFormat) == 0) return b->picture[at];
    if (GetColorDepthShifts(b->pixelFormat) == 1) return reinterpret_cast<const uint16 *>(b->picture)[at];
    return reinterpret_cast<const uint *>(b->picture)[at];
  }
  std::vector<Instance *> held;
};

TEST_F(GrabTest, GrabScreenAllocatesWhenFormatOrSizeDiffer) {
  // Each case grabs 4 x 3 from (2, 1). The 565 bitmap differs in format, the 3 x 8 one is too
  // narrow and the 8 x 2 one too short, so all are re-allocated. A 9 x 7 bitmap of the screen's
  // format is large enough and is kept.
  struct Case {
    P screen, bitmap;
    int width, height; /* of the bitmap before; 0: not allocated */
    bool reallocated;
  } cases[] = {{P::pixelFormat888, P::pixelFormat888, 0, 0, true},  {P::pixelFormat888, P::pixelFormat565, 8, 8, true},
               {P::pixelFormat888, P::pixelFormat888, 3, 8, true},  {P::pixelFormat888, P::pixelFormat888, 8, 2, true},
               {P::pixelFormat888, P::pixelFormat888, 9, 7, false}, {P::pixelFormat565, P::pixelFormat565, 4, 3, false},
               {P::pixelFormat8, P::pixelFormat8, 4, 3, false}};
  for (const Case & c : cases) {
    Instance * display = DisplayOf(c.screen, 10, 6);
    Instance * bitmap = NewBitmap();
    if (c.width) {
      ASSERT_TRUE(Bitmap_Allocate(bitmap, nullptr, c.width, c.height, 0, c.bitmap, false));
    }
    // Null for an unallocated bitmap, so the first case also counts as re-allocated.
    const byte * before = Bitmap::Of(bitmap)->picture;
    ASSERT_TRUE(Display_Grab(display, bitmap, 2, 1, 4, 3));
    const BitmapData * b = Bitmap::Of(bitmap);
    EXPECT_EQ(b->pixelFormat, c.screen);
    EXPECT_EQ(b->picture != before, c.reallocated);
    if (c.reallocated) {
      EXPECT_EQ(b->width, 4);
      EXPECT_EQ(b->height, 3);
      // Only a fresh allocation has stride 4. A kept 9 x 7 bitmap keeps stride 9, which At
      // honours.
      EXPECT_EQ(b->stride, 4u);
    }
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 4; x++) EXPECT_EQ(At(b, x, y), (uint)(x + 2 + 16 * (y + 1) + 1)) << x << "," << y;
  }
}

TEST_F(GrabTest, EightBitScreensGiveTheirPaletteToAPaletteOfTheBitmapsOwn) {
  Instance * display = DisplayOf(P::pixelFormat8, 6, 4);
  BitmapData * back = Bitmap::Of(static_cast<LFBDisplay *>(Display::Of(display)->driverData)->bitmap);
  // Gives every palette entry an opaque value of its own, so the copies checked below can be told
  // apart.
  for (int i = 0; i < 256; i++) back->palette[i] = 0xFF000000u | (uint)(i * 0x010203);
  // A snapshot of the default palette, used to prove that grabbing never writes through a palette
  // the bitmap only shares.
  const std::vector<ColorAlpha> defaults(GetDefaultPalette(), GetDefaultPalette() + 256);
  /* One with the shared default palette and the right size: it must get its own copy. */
  Instance * shared = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(shared, nullptr, 6, 4, 0, P::pixelFormat8, false));
  ASSERT_TRUE(Display_Grab(display, shared, 0, 0, 6, 4));
  // The size and format already match, so there is no re-allocation, yet the bitmap must now own
  // its palette.
  EXPECT_TRUE(Bitmap::Of(shared)->allocatePalette);
  EXPECT_EQ(Bitmap::Of(shared)->palette[77], back->palette[77]);
  EXPECT_EQ(std::vector<ColorAlpha>(GetDefaultPalette(), GetDefaultPalette() + 256), defaults);
  /* One re-allocated from another format. */
  Instance * fresh = NewBitmap();
  // A never-allocated bitmap is allocated 2 x 2 in the 8-bit format, and it takes the screen's
  // palette too.
  ASSERT_TRUE(Display_Grab(display, fresh, 1, 1, 2, 2));
  EXPECT_EQ(Bitmap::Of(fresh)->palette[200], back->palette[200]);
  // Grabbed at (1, 1), so bitmap (1, 1) is screen (2, 2): 2 + 32 + 1 = 35.
  EXPECT_EQ(At(Bitmap::Of(fresh), 1, 1), (uint)(2 + 16 * 2 + 1));
}

TEST_F(GrabTest, FailuresFreeTheBitmap) {
  Instance * display = DisplayOf(P::pixelFormat888, 10, 6);
  Instance * bitmap = NewBitmap();
  ASSERT_TRUE(Bitmap_Allocate(bitmap, nullptr, 4, 4, 0, P::pixelFormat888, false));
  // A zero width fails, and it frees even an already allocated picture.
  EXPECT_FALSE(Display_Grab(display, bitmap, 0, 0, 0, 4));
  EXPECT_EQ(Bitmap::Of(bitmap)->picture, nullptr);
  ASSERT_TRUE(Bitmap_Allocate(bitmap, nullptr, 4, 4, 0, P::pixelFormat565, false));
  /* Too large to allocate: false, and the bitmap is freed rather than left half made. */
  EXPECT_FALSE(Display_Grab(display, bitmap, 0, 0, 70000, 70000));
  EXPECT_EQ(Bitmap::Of(bitmap)->picture, nullptr);
  // A null bitmap only returns false.
  EXPECT_FALSE(Display_Grab(display, nullptr, 0, 0, 4, 4));
}

TEST_F(GrabTest, BitmapGrabCopiesUnblended) {
  Instance * src = MakeBitmap<uint>(5, 4, P::pixelFormat888, {});
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 5; x++) Put(Bitmap::Of(src), x, y, 0x80000000u | (uint)(x + 16 * y));
  Bitmap::Of(src)->alphaBlend = true;
  Instance * into = MakeBitmap<uint>(3, 2, P::pixelFormat888, {});
  // Into (x, y) receives src (x + 1, y + 2). For example, (0, 0) = 0x80000000 | (1 + 32) =
  // 0x80000021.
  Bitmap_Grab(into, src, 1, 2);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(At(Bitmap::Of(into), x, y), 0x80000000u | (uint)(x + 1 + 16 * (y + 2)));
  /* Past the source's edge only what exists is copied. */
  Instance * wide = MakeBitmap<uint>(4, 1, P::pixelFormat888, {7, 7, 7, 7});
  // The 5-wide source has only columns 3 and 4 from x = 3. Wide columns 0 and 1 get them, and
  // columns 2 and 3 keep their fill of 7.
  Bitmap_Grab(wide, src, 3, 0);
  EXPECT_EQ(At(Bitmap::Of(wide), 1, 0), 0x80000004u);
  EXPECT_EQ(At(Bitmap::Of(wide), 2, 0), 7u);
}

TEST_F(GrabTest, BitmapResourceThumbnail) {
  Instance * target = MakeBitmap<uint>(80, 30, P::pixelFormat888, {});
  Instance * s = Bitmap_GetSurface(target, 0, 0, nullptr);
  ASSERT_NE(s, nullptr);
  Instance * resource = BitmapResource::New();
  zovra::com::eInstance_IncRef(resource);
  // A uniform 36 x 24 picture, so every pixel of its half-size 18 x 12 image has the same colour.
  Instance * picture = MakeBitmap<uint>(36, 24, P::pixelFormat888, std::vector<uint>(36 * 24, 0xFF2040C0));
  BitmapResource::Of(resource)->bitmap = picture;
  BitmapResource_OnDisplay(BitmapResource::_class, resource, s, 6, 0, 60, nullptr, Alignment::left, 0);
  /* Box height 30: e = 7, t = 6. White from (2, 6) to (26, 21), the picture in 18 x 12 at (6, 8),
     a black frame from (5, 7) to (24, 20). */
  const struct {
    int x, y;
    uint pixel;
  } points[] = {
      {2, 6, 0xFFFFFFFF},   {26, 21, 0xFFFFFFFF}, {5, 7, 0xFF000000}, {24, 20, 0xFF000000}, {6, 8, 0xFF2040C0},
      {23, 19, 0xFF2040C0}, {25, 8, 0xFFFFFFFF},  {1, 6, 0},          {27, 21, 0},          {2, 22, 0}};
  for (const auto & p : points) EXPECT_EQ(At(Bitmap::Of(target), p.x, p.y), p.pixel) << p.x << "," << p.y;
  /* Without a bitmap: the empty white square. */
  BitmapResource::Of(resource)->bitmap = nullptr;
  Instance * empty = MakeBitmap<uint>(80, 30, P::pixelFormat888, {});
  Instance * es = Bitmap_GetSurface(empty, 0, 0, nullptr);
  BitmapResource_OnDisplay(BitmapResource::_class, resource, es, 6, 0, 60, nullptr, Alignment::left, 0);
  EXPECT_EQ(At(Bitmap::Of(empty), 10, 12), 0xFFFFFFFFu);
  zovra::com::eInstance_DecRef(resource);
  zovra::com::eInstance_DecRef(s);
  zovra::com::eInstance_DecRef(es);
}

}  // namespace
