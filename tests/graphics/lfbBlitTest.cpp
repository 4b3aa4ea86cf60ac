/* The frame-buffer driver's Blit, Stretch and Filter through surfaces on bitmaps: the clippers'
   cases, the choice of table, the blending rules on 888, 565 and 555 under each alphaWrite,
   mirrored blending, and a seeded fuzz of random draws whose targets are fenced and whose sources
   end against a page that cannot be read. */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/blitKernels.h"
#include "system/mutex.h"
#include "system/win32.h"
#include "tests/common/fuzz.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

// Reads one pixel at a stride counted in pixels: shift 0 is a byte, shift 1 a 16-bit value, and
// any other shift 32 bits.
uint Get(const BitmapData * b, int x, int y) {
  const size_t at = (size_t)y * b->stride + x;
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: return b->picture[at];
  case 1: return reinterpret_cast<const uint16 *>(b->picture)[at];
  default: return reinterpret_cast<const uint *>(b->picture)[at];
  }
}
// Writes with the same layout as Get.
void Set(BitmapData * b, int x, int y, uint v) {
  const size_t at = (size_t)y * b->stride + x;
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: b->picture[at] = (byte)v; break;
  case 1: reinterpret_cast<uint16 *>(b->picture)[at] = (uint16)v; break;
  default: reinterpret_cast<uint *>(b->picture)[at] = v; break;
  }
}

class LfbBlitTest : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    if (!zovra::sys::Mutex::_class) {
      ASSERT_TRUE(zovra::sys::RegisterMutexModule(app));
    }
  }
  void TearDown() override {
    // Surfaces are released here, before GraphicsFixture's TearDown releases the bitmaps they were
    // made on.
    for (Instance * i : surfaces) zovra::com::eInstance_DecRef(i);
    surfaces.clear();
    GraphicsFixture::TearDown();
  }
  /* A bitmap whose pixels are `fill`, or each its own number (fill = -1: x + 16 y + 1). */
  Instance * Filled(P format, int w, int h, int64 fill) {
    Instance * b = NewBitmap();
    // Only 8-bit bitmaps pass true as the last argument of Bitmap_Allocate.
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, w, h, 0, format, format == P::pixelFormat8));
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // With fill = -1, a 20-wide row holds 1 to 20. The int64 parameter lets fills such as
        // 0xFF010203 pass as non-negative values.
        Set(Bitmap::Of(b), x, y, fill < 0 ? (uint)(x + 16 * y + 1) : (uint)fill);
      }
    return b;
  }
  // Each surface is held until TearDown, so tests can pass SurfaceOf(...) inline.
  Instance * SurfaceOf(Instance * bitmap, int x = 0, int y = 0, const Box * clip = nullptr) {
    Instance * s = Bitmap_GetSurface(bitmap, x, y, clip);
    EXPECT_NE(s, nullptr);
    surfaces.push_back(s);
    return s;
  }
  static std::vector<uint> RowValues(Instance * b, int y = 0) {
    std::vector<uint> out;
    for (int x = 0; x < Bitmap::Of(b)->width; x++) out.push_back(Get(Bitmap::Of(b), x, y));
    return out;
  }
  std::vector<Instance *> surfaces;
};

TEST_F(LfbBlitTest, MirroredBlitCutAtTheLeftShowsTheSourceFromColumn14Down) {
  Instance * src = Filled(P::pixelFormat8, 20, 1, -1);
  Instance * dst = Filled(P::pixelFormat8, 20, 1, 0);
  // A width of -20 at dx = -5 mirrors the source onto columns -5 to 14. Destination column d shows
  // source 19 - (d + 5), whose value is 15 - d: column 0 gets 15 and column 14 gets 1. The five
  // clipped columns would have shown source 19 to 15.
  Surface_Blit(SurfaceOf(dst), src, -5, 0, 0, 0, -20, 1);
  std::vector<uint> expected;
  for (int x = 0; x < 20; x++) expected.push_back(x < 15 ? (uint)(15 - x) : 0);
  EXPECT_EQ(RowValues(dst), expected);
}

TEST_F(LfbBlitTest, MirroredBlitPastTheRightMovesTheSource) {
  Instance * src = Filled(P::pixelFormat8, 10, 1, -1);
  Instance * dst = Filled(P::pixelFormat8, 8, 1, 0);
  // The mirrored block spans columns 1 to 10, and d shows value 11 - d, so column 1 gets 10 and
  // column 7 gets 4. The cut columns 8 to 10 would have shown source 2 to 0.
  Surface_Blit(SurfaceOf(dst), src, 1, 0, 0, 0, -10, 1); /* runs 3 past the last column */
  /* Columns 1..7 show source columns 9..3 of the mirrored block, i.e. sx moved by 3. */
  EXPECT_EQ(RowValues(dst), (std::vector<uint>{0, 10, 9, 8, 7, 6, 5, 4}));
}

TEST_F(LfbBlitTest, TheChosenTable) {
  struct Case {
    P from, to;
    bool drawn;
  } cases[] = {{P::pixelFormat8, P::pixelFormat565, true},
               {P::pixelFormat8, P::pixelFormatAlpha, false},
               {P::pixelFormat555, P::pixelFormat565, false},
               {P::pixelFormat888, P::pixelFormat888, true},
               {P::pixelFormat8, P::pixelFormatText, false}};
  // Each source is filled with 5. A pair with no kernel leaves the target 0, so a non-zero pixel
  // at (1, 1) tells whether anything was drawn, for both the blit and the 2 x 1 to 4 x 2 stretch.
  for (const Case & c : cases) {
    for (bool stretch : {false, true}) {
      Instance * src = Filled(c.from, 4, 2, 5);
      // Palette entry 5 gets a non-zero grey, so a converted 8-bit pixel cannot read as 0.
      if (c.from == P::pixelFormat8) Bitmap::Of(src)->palette[5] = 0xFF808080;
      Instance * dst = Filled(c.to, 4, 2, 0);
      if (stretch)
        Surface_Stretch(SurfaceOf(dst), src, 0, 0, 0, 0, 4, 2, 2, 1);
      else
        Surface_Blit(SurfaceOf(dst), src, 0, 0, 0, 0, 4, 2);
      EXPECT_EQ(Get(Bitmap::Of(dst), 1, 1) != 0, c.drawn) << (int)c.from << " to " << (int)c.to << " " << stretch;
    }
  }
}

TEST_F(LfbBlitTest, ShadedSourcesUseTheShadeTable) {
  Instance * src = Filled(P::pixelFormat8, 2, 1, 3);
  byte shades[256] = {};
  // Index 3 is mapped through the shade table to 9. The result shows palette[9], which proves the
  // shade table is applied before the palette lookup.
  shades[3] = 9;
  Bitmap::Of(src)->paletteShades = shades;
  Bitmap::Of(src)->palette[9] = 0xFF112233;
  Instance * dst = Filled(P::pixelFormat888, 2, 1, 0);
  Surface_Blit(SurfaceOf(dst), src, 0, 0, 0, 0, 2, 1);
  EXPECT_EQ(RowValues(dst), (std::vector<uint>{0xFF112233, 0xFF112233}));
}

TEST_F(LfbBlitTest, StretchSignsAndSourceClipping) {
  Instance * src = Filled(P::pixelFormat8, 50, 1, -1);
  /* Opposite signs mirror; two negative widths draw nothing. */
  Instance * mirrored = Filled(P::pixelFormat8, 100, 1, 0);
  // A positive destination width over a source width of -50 mirrors the source: column 0 shows
  // source 49 (value 50) and column 99 shows source 0 (value 1).
  Surface_Stretch(SurfaceOf(mirrored), src, 0, 0, 0, 0, 100, 1, -50, 1);
  EXPECT_EQ(Get(Bitmap::Of(mirrored), 0, 0), 50u);
  EXPECT_EQ(Get(Bitmap::Of(mirrored), 99, 0), 1u);
  Instance * none = Filled(P::pixelFormat8, 100, 1, 0);
  Surface_Stretch(SurfaceOf(none), src, 0, 0, 0, 0, -100, 1, -50, 1);
  EXPECT_EQ(RowValues(none), std::vector<uint>(100, 0));
  /* 50 to 100 from sx = -10: 20 destination columns go, the rest shows source 0..39 doubled. */
  Instance * cut = Filled(P::pixelFormat8, 100, 1, 0);
  // For example, column 99 shows source (99 - 20) / 2 = 39, which holds 40.
  Surface_Stretch(SurfaceOf(cut), src, 0, 0, -10, 0, 100, 1, 50, 1);
  std::vector<uint> expected(100, 0);
  for (int x = 20; x < 100; x++) expected[x] = (uint)((x - 20) / 2 + 1);
  EXPECT_EQ(RowValues(cut), expected);
}

TEST_F(LfbBlitTest, HugeCoordinatesDrawInsideTheBoxOrNothing) {
  Instance * src = Filled(P::pixelFormat888, 8, 8, 0xFF010203);
  // Near INT_MAX, so sums such as dx + w or sx + sw fall outside int range. The only check is that
  // nothing lands outside the 1..4 clip.
  const int huge = 0x7FFFFFF0;
  struct Case {
    int dx, dy, sx, sy, w, h, sw, sh;
  } cases[] = {{-huge, 0, 0, 0, huge, 4, 8, 8},      {0, 0, -huge, -huge, huge, huge, huge, huge},
               {huge, huge, 0, 0, huge, huge, 1, 1}, {-huge, -huge, 0, 0, -huge, huge, 8, -8},
               {0, 0, 0, 0, huge, huge, 1, 1},       {3, 3, 7, 7, -huge, huge, -huge, huge}};
  for (const Case & c : cases) {
    Instance * dst = Filled(P::pixelFormat888, 6, 6, 0);
    Box clip{1, 1, 4, 4};
    Instance * s = SurfaceOf(dst, 0, 0, &clip);
    Surface_Blit(s, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h);
    Surface_Stretch(s, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.sw, c.sh);
    Surface_Filter(s, src, c.dx, c.dy, c.sx, c.sy, c.w, c.h, c.sw, c.sh);
    for (int y = 0; y < 6; y++) {
      for (int x = 0; x < 6; x++) {
        const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 4;
        // Pixels inside the clip may hold anything. Every pixel outside must still be 0 after all
        // three calls.
        EXPECT_TRUE(inside || Get(Bitmap::Of(dst), x, y) == 0) << x << "," << y;
      }
    }
  }
}

/* ---- Blending ---- */

struct BlendCase {
  P target;
  bool mask;   /* a pixelFormatAlpha source painted with the tint */
  uint source; /* coverage byte, or ARGB pixel */
  uint old;    /* the target pixel before */
  AlphaWriteMode mode;
  // The target pixel after one draw.
  uint expected;
};

const BlendCase blendCases[] = {
    /* ARGB over 888: A x c / 255 + B x old / 255 per channel, alpha by the mode. */
    {P::pixelFormat888, false, 0x80FF0000, 0x400000FF, AlphaWriteMode::dontWrite, 0x4080007F},
    {P::pixelFormat888, false, 0x80FF0000, 0x400000FF, AlphaWriteMode::write, 0x8080007F},
    {P::pixelFormat888, false, 0x80FF0000, 0x400000FF, AlphaWriteMode::blend, 0x9F80007F},
    {P::pixelFormat888, false, 0xFF123456, 0x00ABCDEF, AlphaWriteMode::write, 0xFF123456},
    {P::pixelFormat888, false, 0x00123456, 0x40ABCDEF, AlphaWriteMode::blend, 0x40ABCDEF},
    /* ARGB over 16 bits: red = min(r A 31 / 255 + old5 B, 7905) / 255, and so on. */
    {P::pixelFormat565, false, 0x80FF0000, 0x001F, AlphaWriteMode::blend, 0x780F},
    {P::pixelFormat565, false, 0xFFFFFFFF, 0x0000, AlphaWriteMode::blend, 0xFFFF},
    {P::pixelFormat565, false, 0x00FFFFFF, 0x1234, AlphaWriteMode::blend, 0x1234},
    {P::pixelFormat555, false, 0x80FF0000, 0x001F, AlphaWriteMode::blend, 0x3C0F},
    {P::pixelFormat555, false, 0xFFFFFFFF, 0x0000, AlphaWriteMode::write, 0x7FFF},
    /* Coverage 128 of opaque green. */
    {P::pixelFormat888, true, 128, 0x40FF0000, AlphaWriteMode::dontWrite, 0x407F8000},
    {P::pixelFormat888, true, 128, 0x40FF0000, AlphaWriteMode::write, 0x807F8000},
    {P::pixelFormat888, true, 128, 0x40FF0000, AlphaWriteMode::blend, 0x9F7F8000},
    {P::pixelFormat888, true, 255, 0x40FF0000, AlphaWriteMode::blend, 0xFF00FF00},
    {P::pixelFormat888, true, 0, 0x40FF0000, AlphaWriteMode::dontWrite, 0x40FF0000},
    {P::pixelFormat565, true, 128, 0xF800, AlphaWriteMode::blend, 0x7C00},
    {P::pixelFormat555, true, 128, 0x7C00, AlphaWriteMode::blend, 0x3E00},
    /* Other targets are left alone. */
    {P::pixelFormat444, false, 0xFFFFFFFF, 0x0123, AlphaWriteMode::blend, 0x0123},
    {P::pixelFormatRGBA, true, 255, 0x01020304, AlphaWriteMode::blend, 0x01020304},
};

TEST_F(LfbBlitTest, BlendingRules) {
  for (const BlendCase & c : blendCases) {
    for (bool scaled : {false, true}) {
      if (scaled && c.mask) continue; /* stretch and filter blend ARGB sources only */
      /* A blit of 3 x 2, a stretch of 1 x 1 onto 3 x 2 and a filter of 2 x 2 onto 4 x 4 (exact
         halves); a uniform source gives the one-pixel rule everywhere. */
      Instance * src = Filled(c.mask ? P::pixelFormatAlpha : P::pixelFormat888, 3, 2, c.source);
      Bitmap::Of(src)->alphaBlend = true;
      // When scaled, op 0 stretches and op 1 filters; an unscaled case runs once, as a blit.
      for (int op = 0; op < (scaled ? 2 : 1); op++) {
        Instance * dst = Filled(c.target, 4, 4, c.old);
        Instance * s = SurfaceOf(dst);
        Surface::Of(s)->alphaWrite = c.mode;
        // The tint the mask cases paint with. ARGB sources carry their own colour.
        Surface::Of(s)->blitTint = 0xFF00FF00;
        int w = 3, h = 2;
        if (!scaled) Surface_Blit(s, src, 0, 0, 0, 0, 3, 2);
        if (scaled && op == 0) Surface_Stretch(s, src, 0, 0, 0, 0, 3, 2, 1, 1);
        // The filter covers the whole 4 x 4 target, so w and h grow to 4 and no pixel keeps its
        // old value.
        if (scaled && op == 1) Surface_Filter(s, src, 0, 0, 0, 0, w = 4, h = 4, 2, 2);
        for (int y = 0; y < 4; y++)
          for (int x = 0; x < 4; x++)
            EXPECT_EQ(Get(Bitmap::Of(dst), x, y), x < w && y < h ? c.expected : c.old)
                << "target " << (int)c.target << " source " << std::hex << c.source << " mode " << (int)c.mode
                << " scaled " << scaled << " op " << op << " at " << std::dec << x << "," << y;
      }
    }
  }
}

/* An opaque ARGB source blended with alphaWrite `write` must show what the mirrored kernels copy. */
TEST_F(LfbBlitTest, MirroredBlendingOfOpaqueSourcesEqualsTheKernels) {
  // A fixed seed, so every run draws the same source.
  fuzz::Rng rng(7);
  Instance * src = Filled(P::pixelFormat888, 5, 3, 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 5; x++) Set(Bitmap::Of(src), x, y, 0xFF000000u | (uint)(rng.Next() & 0xFFFFFF));
  for (int op = 0; op < 3; op++) {
    Instance * plain = Filled(P::pixelFormat888, 12, 8, 0x11111111);
    Instance * blended = Filled(P::pixelFormat888, 12, 8, 0x11111111);
    for (Instance * target : {plain, blended}) {
      // The plain target goes through the copy kernels and the blended one through the blending
      // path. Both start with the same fill.
      Bitmap::Of(src)->alphaBlend = target == blended;
      Instance * s = SurfaceOf(target);
      Surface::Of(s)->alphaWrite = AlphaWriteMode::write;
      // Each op mirrors through a negative destination width.
      if (op == 0) Surface_Blit(s, src, 1, 1, 1, 0, -4, 3);
      if (op == 1) Surface_Stretch(s, src, 1, 1, 0, 0, -7, 5, 5, 3);
      if (op == 2) Surface_Filter(s, src, 1, 1, 0, 0, -10, 6, 5, 3); /* exact halves: no rounding */
    }
    // The whole target is compared, so a column placed differently by the mirrored blending also
    // fails.
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 12; x++)
        EXPECT_EQ(Get(Bitmap::Of(blended), x, y), Get(Bitmap::Of(plain), x, y)) << op << " at " << x << "," << y;
  }
}

/* ---- Fuzz ---- */

/* A picture that ends against a page that cannot be read: a source read past its end faults. */
struct FencedPicture {
  byte * base = nullptr;
  size_t pages = 0;
  byte * Place(size_t bytes) {
    const size_t page = 4096;
    // The bytes rounded up to whole pages, plus one page for the fence. For example, 5000 bytes
    // gives 2 + 1 = 3 pages.
    pages = (bytes + page - 1) / page + 1;
    base = static_cast<byte *>(VirtualAlloc(nullptr, pages * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base + (pages - 1) * page, page, PAGE_NOACCESS, &old);
    // The returned block ends on the first byte of the fenced page, so reading even one byte past
    // the picture faults.
    return base + (pages - 1) * page - bytes;
  }
  ~FencedPicture() {
    // With MEM_RELEASE, a size of 0 frees the whole reservation.
    if (base) VirtualFree(base, 0, MEM_RELEASE);
  }
};

TEST_F(LfbBlitTest, FuzzedDrawsStayInsideTheirBlocks) {
  const P formats[] = {P::pixelFormat4,   P::pixelFormat8,     P::pixelFormat444,  P::pixelFormat555, P::pixelFormat565,
                       P::pixelFormat888, P::pixelFormatAlpha, P::pixelFormatText, P::pixelFormatRGBA};
  // One table shared by all inputs and refilled with random bytes each time.
  byte shades[256];
  int drawn = 0; /* inputs that changed the target: the fuzz must reach the kernels */
  // A fixed 1500 inputs, not set through fuzz::Iterations.
  fuzz::Run(1500, [&](fuzz::Rng & rng, uint64_t) {
    /* Mostly near the pictures, now and then far outside or huge. */
    auto coordinate = [&](int near) -> int {
      // One in eight picks a far or huge value, of either sign.
      if (rng.OneIn(8)) return rng.OneIn(2) ? (int)fuzz::InterestingNumber(rng) : -(int)fuzz::InterestingNumber(rng);
      // Otherwise a value from -3 to near + 2, around and just past the picture.
      return (int)rng.Below(near + 6) - 3;
    };
    auto size = [&]() -> int {
      if (rng.OneIn(8)) return (int)fuzz::InterestingNumber(rng);
      return 1 + (int)rng.Below(30);
    };
    // A third of sources are 8-bit and two thirds of targets match the source. That pairing
    // reaches the formats that have kernels more often.
    const P from = rng.OneIn(3) ? P::pixelFormat8 : formats[rng.Below(9)];
    const P to = !rng.OneIn(3) ? from : formats[rng.Below(9)];
    // A quarter of sources are 1 wide or 1 high in each direction.
    const int sw = 1 + (int)rng.Below(rng.OneIn(4) ? 1 : 24), sh = 1 + (int)rng.Below(rng.OneIn(4) ? 1 : 24);
    const int tw = 1 + (int)rng.Below(30), th = 1 + (int)rng.Below(30), fence = 3;

    Instance * source = NewBitmap();
    ASSERT_TRUE(Bitmap_Allocate(source, nullptr, sw, sh, 0, from, true));
    BitmapData * src = Bitmap::Of(source);
    // Random bytes, so palette indices, coverage and alpha all vary.
    for (uint n = 0; n < src->sizeBytes; n++) src->picture[n] = rng.Byte();
    for (int n = 0; n < 256; n++) shades[n] = rng.Byte();
    src->transparent = rng.OneIn(2);
    src->alphaBlend = rng.OneIn(3);
    src->paletteShades = rng.OneIn(4) ? shades : nullptr;
    src->shadeShift = (int)rng.Below(9);
    /* The last row ends where the fence starts: its stride's padding is not part of the picture. */
    FencedPicture fenced;
    byte * const own = src->picture;
    // The last row counts only its sw pixels. For 8-bit 5 x 3 at stride 8, that is (2 x 8 + 5) =
    // 21 bytes.
    const size_t used = (((size_t)(sh - 1) * src->stride + sw) << GetColorDepthShifts(from));
    // The bitmap reads from the fenced copy while drawing. Its own picture is restored at 782, so
    // that it frees its own memory while FencedPicture releases the fenced pages.
    src->picture = fenced.Place(used);
    memcpy(src->picture, own, used);

    // The target has a 3-pixel border on every side, and the surface sits at (fence, fence),
    // clipped to the inner tw x th.
    Instance * target = Filled(to, tw + 2 * fence, th + 2 * fence, 0);
    BitmapData * dst = Bitmap::Of(target);
    for (uint n = 0; n < dst->sizeBytes; n++) dst->picture[n] = rng.Byte();
    // A copy of the target before drawing, compared against after the draw.
    const std::vector<byte> before(dst->picture, dst->picture + dst->sizeBytes);
    Box inner{0, 0, tw - 1, th - 1};
    Instance * s = SurfaceOf(target, fence, fence, &inner);
    if (rng.OneIn(3)) {
      const int left = coordinate(tw), top = coordinate(th);
      // The corners are random, so the extra clip may be inverted, empty or far away.
      Box clip{left, top, left + coordinate(tw), top + coordinate(th)};
      Surface_Clip(s, &clip);
    }
    Surface::Of(s)->blend = rng.OneIn(2);
    Surface::Of(s)->alphaWrite = (AlphaWriteMode)rng.Below(3);
    // Read after any Surface_Clip: this box and offset bound what the draw may change.
    const Box box = Surface::Of(s)->box;
    const zovra::sys::Point origin = Surface::Of(s)->offset;

    const int op = (int)rng.Below(3);
    const int dx = coordinate(tw), dy = coordinate(th), x = coordinate(sw), y = coordinate(sh);
    int w = size(), h = size(), w2 = size(), h2 = size();
    if (rng.OneIn(2)) w = -w;
    if (rng.OneIn(3)) w2 = -w2;
    if (op == 0) Surface_Blit(s, source, dx, dy, x, y, w, h);
    if (op == 1) Surface_Stretch(s, source, dx, dy, x, y, w, h, w2, h2);
    if (op == 2) Surface_Filter(s, source, dx, dy, x, y, w, h, w2, h2);

    // Restored before the fenced pages are freed when fenced leaves scope.
    src->picture = own;
    // Counts draws that changed the target, checked at the end.
    drawn += memcmp(dst->picture, before.data(), before.size()) != 0;
    const int bytes = 1 << GetColorDepthShifts(to);
    for (int py = 0; py < dst->height; py++)
      for (int px = 0; px < (int)dst->stride; px++) {
        /* In surface coordinates (cells on a character-cell target, whose offset is in cells). */
        const int bx = px - origin.x, by = py - origin.y;
        // A pixel is skipped only when it is both inside the box and within the bitmap's width.
        // Padding columns past the width are always checked.
        if (bx >= box.left && bx <= box.right && by >= box.top && by <= box.bottom && px < dst->width) continue;
        const size_t at = ((size_t)py * dst->stride + px) * bytes;
        ASSERT_EQ(memcmp(dst->picture + at, before.data() + at, bytes), 0)
            << "op " << op << " changed " << px << "," << py << " outside the box " << box.left << "," << box.top
            << " to " << box.right << "," << box.bottom << "; formats " << (int)from << " to " << (int)to << ", source "
            << sw << "x" << sh << ", at " << dx << "," << dy << " from " << x << "," << y << " size " << w << "x" << h
            << " of " << w2 << "x" << h2;
      }
  });
  // Fewer than 100 changed targets in 1500 would mean the random draws mostly stopped before
  // reaching any kernel.
  EXPECT_GT(drawn, 100);
}

}  // namespace
