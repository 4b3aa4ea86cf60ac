/* The seven kernel tables, entry by entry: each non-empty entry runs on random blocks of random
   bitmaps and must equal a plain per-pixel loop written from the rules (which pixels count as
   transparent, how a palette index or shade value is converted, which source pixel a stretched
   destination pixel takes, how a filter mixes); the empty entries are exactly those the rules
   name. Each comparison covers the whole destination picture, so a kernel that writes outside its
   block fails too. Followed by the rules' own small examples. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "graphics/blitKernels.h"
#include "tests/graphics/graphicsFixture.h"

using namespace zovra::gfx;
using zovra::com::Instance;
using P = PixelFormat;

namespace {

// Reads pixel (x, y) as a plain number. The stride counts pixels, not bytes, because the index is
// applied to a pointer of the pixel's own type. A depth shift of 0 reads a byte, 1 reads a 16-bit
// value, and any other shift reads 32 bits.
uint Get(const BitmapData * b, int x, int y) {
  const size_t at = (size_t)y * b->stride + x;
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: return b->picture[at];
  case 1: return reinterpret_cast<const uint16 *>(b->picture)[at];
  default: return reinterpret_cast<const uint *>(b->picture)[at];
  }
}
// Mirrors Get for writing. v is truncated to the pixel size, so setting 0x1FF in an 8-bit bitmap
// stores 0xFF.
void Set(BitmapData * b, int x, int y, uint v) {
  const size_t at = (size_t)y * b->stride + x;
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: b->picture[at] = (byte)v; break;
  case 1: reinterpret_cast<uint16 *>(b->picture)[at] = (uint16)v; break;
  default: reinterpret_cast<uint *>(b->picture)[at] = v; break;
  }
}

enum class Table { blit, paletteBlit, shadedBlit, stretch, filter, paletteStretch, shadedStretch };

/* What a table entry must do, derived from its index. */
struct Entry {
  // Which of the seven kernel tables the entry belongs to; the rules in Skipped, Converted and
  // Check branch on it.
  Table table;
  P source, target;
  // transparent turns on skipping of empty source values; flip mirrors the block horizontally.
  bool transparent, flip;
};

bool IsShaded(Table t) { return t == Table::shadedBlit || t == Table::shadedStretch; }
bool IsPalette(Table t) { return t == Table::paletteBlit || t == Table::paletteStretch; }
// Blit tables copy a block one to one, while the other tables also take a source size and scale to
// the block.
bool IsBlit(Table t) { return t == Table::blit || t == Table::paletteBlit || t == Table::shadedBlit; }

// Shaded tables have two entries per target format: the target is index / 2, bit 0 is the flip,
// and the source is always 8-bit and never transparent. Other tables have four per format: index /
// 4 is the format, bit 1 is transparency and bit 0 is the flip, so blit index 13 is format 3,
// flipped, opaque. Palette tables always read an 8-bit source.
Entry EntryAt(Table t, int index) {
  if (IsShaded(t)) return {t, P::pixelFormat8, (P)(index / 2), false, (index & 1) != 0};
  const P format = (P)(index / 4);
  return {t, IsPalette(t) ? P::pixelFormat8 : format, format, (index & 2) != 0, (index & 1) != 0};
}

// Blit and stretch have every entry. Filter lacks only 4-bit and text targets. Palette and shaded
// tables also lack the alpha target.
bool ExpectedEmpty(const Entry & e) {
  const P f = e.target;
  switch (e.table) {
  case Table::blit:
  case Table::stretch: return false;
  case Table::filter: return f == P::pixelFormat4 || f == P::pixelFormatText;
  default: return f == P::pixelFormat4 || f == P::pixelFormatAlpha || f == P::pixelFormatText;
  }
}

/* Whether a source value is left out. */
bool Skipped(const Entry & e, uint v) {
  // Shaded sources skip value 0 whether or not the entry is transparent.
  if (IsShaded(e.table)) return v == 0;
  if (!e.transparent) return false;
  const bool is32 = e.source == P::pixelFormat888 || e.source == P::pixelFormatRGBA;
  // An unflipped 32-bit blit or stretch skips any pixel whose alpha is 0. Every other transparent
  // case skips only the exact value 0, so 0x00FFFFFF is drawn when flipped, as
  // ThirtyTwoBitTransparencySplit shows.
  if (is32 && !e.flip && e.table != Table::filter) return AlphaOf(v) == 0;
  return v == 0;
}

/* The value written for source value v (same format: v itself). */
uint Converted(const Entry & e, const BitmapData * src, uint v) {
  // Plain tables write the source value unchanged because source and target share a format.
  if (!IsPalette(e.table) && !IsShaded(e.table)) return v;
  // The shade index is v shifted right by shadeShift masked to 0..31, so Check's random shifts of
  // 32..40 wrap. For example, shift 4 turns 31 into shade entry 1.
  const byte n = IsShaded(e.table) ? src->paletteShades[v >> (src->shadeShift & 31)] : (byte)v;
  const ColorAlpha entry = src->palette[n];
  // Blit tables keep the palette entry's alpha, while stretch tables force it opaque: entry
  // 0x80123456 becomes 0x80123456 for a blit and 0xFF123456 for a stretch.
  const ColorAlpha full = IsBlit(e.table) ? entry : OpaqueColor(entry);
  switch (e.target) {
  // An 8-bit target gets the palette or shade index itself; the 16-bit targets drop alpha before
  // packing.
  case P::pixelFormat8: return n;
  case P::pixelFormat444: return To444(ColorOf(entry));
  case P::pixelFormat555: return To555(ColorOf(entry));
  case P::pixelFormat565: return To565(ColorOf(entry));
  case P::pixelFormat888: return full;
  // RGBA swaps red and blue, so 0x80123456 becomes 0x80563412.
  case P::pixelFormatRGBA: return SwapRedBlue(full);
  // Targets without a conversion are exactly the entries ExpectedEmpty requires to be empty, so
  // reaching this case fails the test.
  default: ADD_FAILURE() << "no conversion"; return 0;
  }
}

/* The source column (block-relative) that destination column k takes, for a stretch. */
int StretchColumn(int k, int w, int sw, bool flip) {
  // Unflipped, column k takes the last source pixel of its group. For sw 4 and w 2, k 0 gives
  // ceil(2) - 1 = 1 and k 1 gives ceil(4) - 1 = 3. Flipped, sw - up gives 2 and 0. The product is
  // taken in int64 so it cannot overflow.
  const int64 up = ((int64)(k + 1) * sw + w - 1) / w; /* ceil((k + 1) sw / w) */
  return flip ? (int)(sw - up) : (int)(up - 1);
}

/* ---- The filter, pixel by pixel ---- */

struct Rgba {
  // Channels in packed byte order: c[0] is the lowest byte and c[3] the top byte.
  double c[4];
};
// Turns a value of `format` into four channels. 8-bit values go through the palette of bitmap b,
// which is the destination when Filtered feeds in the current destination pixel. 16-bit formats
// are widened and made opaque, and alpha and 32-bit values are split as they stand.
Rgba ChannelsOf(P format, const BitmapData * b, uint v) {
  uint packed;
  switch (format) {
  case P::pixelFormat8: packed = b->palette[v]; break;
  case P::pixelFormat444: packed = OpaqueColor(From444((uint16)v)); break;
  case P::pixelFormat555: packed = OpaqueColor(From555((uint16)v)); break;
  case P::pixelFormat565: packed = OpaqueColor(From565((uint16)v)); break;
  case P::pixelFormatAlpha: packed = v; break;
  default: packed = v; break;
  }
  return {{(double)(packed & 0xFF), (double)((packed >> 8) & 0xFF), (double)((packed >> 16) & 0xFF),
           (double)(packed >> 24)}};
}
// Packs the four mixed channels back into `format`. The 8-bit search runs with bounds 1 and 255,
// and EightBitFilterNeverWritesIndexZero expects 9 where entries 7 and 9 both match. An alpha
// target keeps channel 0 only.
uint PackedOf(P format, const BitmapData * dst, const int k[4]) {
  const uint packed = (uint)k[0] | ((uint)k[1] << 8) | ((uint)k[2] << 16) | ((uint)k[3] << 24);
  switch (format) {
  case P::pixelFormat8: return (uint)BestColorMatch(dst->palette, 1, 255, ColorOf(packed));
  case P::pixelFormat444: return To444(ColorOf(packed));
  case P::pixelFormat555: return To555(ColorOf(packed));
  case P::pixelFormat565: return To565(ColorOf(packed));
  case P::pixelFormatAlpha: return (uint)k[0];
  default: return packed;
  }
}

/* The value of filtered destination pixel (j, i) of the block, or nothing (-1). */
int64 Filtered(const Entry & e, const BitmapData * src, const BitmapData * dst, int sx, int sy, int w, int h, int sw,
               int sh, int j, int i, uint current) {
  const P f = e.source;
  int k[4] = {};
  // The block grows only when it is larger in both directions; growing one way, as 2 to 4 wide by
  // 1 to 1 high, takes the average branch below.
  if (w > sw && h > sh) {
    const int r0 = (int)((int64)i * sh / h), c0 = (int)((int64)j * sw / w);
    // r0 and c0 are the floor of the scaled position and fy and fx its fractions. For sw 2 and w
    // 4, j 1 gives c0 0 and fx 0.5, mixing 0x40 and 0x80 into 0x60.
    const double fy = i * ((double)sh / h) - r0, fx = j * ((double)sw / w) - c0;
    // Neighbours clamp to the last row and column, so the last source pixel repeats, as in
    // FilterModes where j 2 and 3 both give the right pixel.
    const int r1 = std::min(r0 + 1, sh - 1), c1 = std::min(c0 + 1, sw - 1);
    const int at[4][2] = {{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}};
    Rgba s[4];
    int empty = 0;
    for (int n = 0; n < 4; n++) {
      const uint v = Get(src, sx + at[n][0], sy + at[n][1]);
      if (e.transparent && v == 0) {
        // An empty sample is replaced by the current destination colour, so the mix fades toward
        // what is already drawn.
        s[n] = ChannelsOf(f, dst, current);
        empty++;
      } else {
        s[n] = ChannelsOf(f, src, v);
      }
    }
    // Returns -1 when all four samples are empty, so Check leaves the pixel as it was.
    if (empty == 4) return -1;
    // Each channel is converted through float and then truncated to int.
    for (int ch = 0; ch < 4; ch++)
      k[ch] = (int)(float)((1 - fy) * ((1 - fx) * s[0].c[ch] + fx * s[1].c[ch]) +
                           fy * ((1 - fx) * s[2].c[ch] + fx * s[3].c[ch]));
  } else {
    // Starts a box of up to 2 x 2 source pixels at the scaled position, clamped inside the source
    // block. For sw 8 and w 2, j 1 starts at x 4 and averages pixels 4 and 5.
    const int ys = std::min((int)(float)(i * ((double)sh / h)), sh - 1);
    const int xs = std::min((int)(float)(j * ((double)sw / w)), sw - 1);
    double sum[4] = {};
    int count = 0, drawn = 0;
    for (int y = ys; y <= std::min(ys + 1, sh - 1); y++)
      for (int x = xs; x <= std::min(xs + 1, sw - 1); x++) {
        count++;
        const uint v = Get(src, sx + x, sy + y);
        // An empty sample still counts in the divisor, so {0, 0x04040404} averages to 0x02020202.
        if (e.transparent && v == 0) continue;
        drawn++;
        const Rgba c = ChannelsOf(f, src, v);
        for (int ch = 0; ch < 4; ch++) sum[ch] += c.c[ch];
      }
    if (drawn == 0) return -1;
    // Truncation turns (40 + 51) / 2 = 45.5 into 45.
    for (int ch = 0; ch < 4; ch++) k[ch] = (int)(float)(sum[ch] / count);
  }
  // Packs with the source format; filter entries always have the same source and target format, so
  // this is also the destination's format.
  return PackedOf(f, dst, k);
}

/* ---- Fixtures ---- */

class BlitKernelsTest : public GraphicsFixture {
 protected:
  // A fixed seed makes every run draw the same random cases.
  std::mt19937 rng{12345};
  int Random(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng); }

  /* A pixel value for `format`, zero and alpha-0 values often. */
  uint RandomValue(P format) {
    // One value in eight is zero. For 32-bit formats, one in eight more has alpha 0 with random
    // colour and another one in eight is fully opaque, so both transparency rules are exercised.
    const int kind = Random(0, 7);
    const uint bits = (uint)rng();
    switch (GetColorDepthShifts(format)) {
    case 0: return kind == 0 ? 0 : bits & 0xFF;
    case 1: return kind == 0 ? 0 : bits & 0xFFFF;
    default: return kind == 0 ? 0 : kind == 1 ? (bits & 0xFFFFFF) : kind == 2 ? 0xFF000000u | bits : bits;
    }
  }
  Instance * RandomBitmap(P format, int width, int height) {
    Instance * b = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, width, height, 0, format, true));
    BitmapData * d = Bitmap::Of(b);
    // Fills all d->size pixels, stride padding included, so any read past the row end sees random
    // data.
    for (uint n = 0; n < d->size; n++) Set(d, (int)(n % d->stride), (int)(n / d->stride), RandomValue(format));
    for (int n = 0; n < paletteEntries; n++) d->palette[n] = (ColorAlpha)rng();
    return b;
  }
  // Shade table shared by every Check. A shaded source is 8-bit, so any shifted value stays below
  // 256.
  byte shades[256];

  /* Runs entry `e` once on random bitmaps and compares with the per-pixel loop. */
  void Check(const Entry & e, const void * kernel) {
    // Small sizes make 1-pixel blocks, clamped edges and exact fits frequent.
    const int swidth = Random(1, 9), sheight = Random(1, 6), dwidth = Random(1, 12), dheight = Random(1, 8);
    BitmapData * src = Bitmap::Of(RandomBitmap(e.source, swidth, sheight));
    BitmapData * dst = Bitmap::Of(RandomBitmap(e.target, dwidth, dheight));
    for (byte & s : shades) s = (byte)rng();
    src->paletteShades = shades;
    src->shadeShift = Random(0, 40);
    src->transparent = e.transparent;

    const bool scaled = !IsBlit(e.table);
    int sw = Random(1, swidth), sh = Random(1, sheight);
    // Blit blocks keep their source size, clipped to the destination, while scaled tables pick the
    // source and destination sizes independently.
    int w = scaled ? Random(1, dwidth) : std::min(sw, dwidth), h = scaled ? Random(1, dheight) : std::min(sh, dheight);
    if (!scaled) sw = w, sh = h;
    // Random corners keep the block inside both bitmaps.
    const int sx = Random(0, swidth - sw), sy = Random(0, sheight - sh);
    const int dx = Random(0, dwidth - w), dy = Random(0, dheight - h);

    // Expected starts as the whole destination, so any pixel the kernel writes outside the block
    // breaks the comparison.
    std::vector<uint> expected;
    for (int y = 0; y < dheight; y++)
      for (int x = 0; x < dwidth; x++) expected.push_back(Get(dst, x, y));
    for (int i = 0; i < h; i++)
      for (int j = 0; j < w; j++) {
        // Blit and filter tables mirror the destination column; stretch tables mirror through the
        // source column StretchColumn picks instead.
        const int tx = dx + (e.flip && (IsBlit(e.table) || e.table == Table::filter) ? w - 1 - j : j);
        uint & out = expected[(size_t)(dy + i) * dwidth + tx];
        if (e.table == Table::filter) {
          const int64 v = Filtered(e, src, dst, sx, sy, w, h, sw, sh, j, i, Get(dst, tx, dy + i));
          if (v >= 0) out = (uint)v;
          continue;
        }
        const int column = IsBlit(e.table) ? j : StretchColumn(j, w, sw, e.flip);
        // Rows use the same last-of-group rule as unflipped columns and are never mirrored.
        const int row = IsBlit(e.table) ? i : (int)(((int64)(i + 1) * sh + h - 1) / h) - 1;
        const uint v = Get(src, sx + column, sy + row);
        if (!Skipped(e, v)) out = Converted(e, src, v);
      }

    // Calls the untyped entry through the blit or stretch signature; stretch kernels also take the
    // source block size.
    if (IsBlit(e.table))
      reinterpret_cast<BlitKernel>(kernel)(src, dst, dx, dy, sx, sy, w, h);
    else
      reinterpret_cast<StretchKernel>(kernel)(src, dst, dx, dy, sx, sy, w, h, sw, sh);
    for (int y = 0; y < dheight; y++)
      for (int x = 0; x < dwidth; x++)
        ASSERT_EQ(Get(dst, x, y), expected[(size_t)y * dwidth + x])
            << "at " << x << "," << y << " block " << w << "x" << h << " from " << sw << "x" << sh << " at " << sx
            << "," << sy << " to " << dx << "," << dy;
  }
};

struct TableCase {
  Table table;
  // Entries are kept as untyped pointers so tables with both kernel signatures fit in one list.
  const void * const * entries;
  int size;
  const char * name;
};

TEST_F(BlitKernelsTest, EveryEntryMatchesThePerPixelRule) {
  const TableCase tables[] = {
      {Table::blit, reinterpret_cast<const void * const *>(blitFunctions), variantTableSize, "blit"},
      {Table::paletteBlit, reinterpret_cast<const void * const *>(paletteBlitFunctions), variantTableSize,
       "paletteBlit"},
      {Table::shadedBlit, reinterpret_cast<const void * const *>(shadedBlitFunctions), shadedTableSize, "shadedBlit"},
      {Table::stretch, reinterpret_cast<const void * const *>(stretchFunctions), variantTableSize, "stretch"},
      {Table::filter, reinterpret_cast<const void * const *>(filterFunctions), variantTableSize, "filter"},
      {Table::paletteStretch, reinterpret_cast<const void * const *>(paletteStretchFunctions), variantTableSize,
       "paletteStretch"},
      {Table::shadedStretch, reinterpret_cast<const void * const *>(shadedStretchFunctions), shadedTableSize,
       "shadedStretch"},
  };
  for (const TableCase & t : tables) {
    for (int index = 0; index < t.size; index++) {
      SCOPED_TRACE(std::string(t.name) + "[" + std::to_string(index) + "]");
      const Entry e = EntryAt(t.table, index);
      // An entry must be null exactly when the rules name it empty.
      ASSERT_EQ(t.entries[index] == nullptr, ExpectedEmpty(e));
      if (!t.entries[index]) continue;
      // ASSERT inside Check only returns from Check, so the loop also stops after a fatal failure.
      for (int round = 0; round < 60 && !HasFatalFailure(); round++) Check(e, t.entries[index]);
    }
  }
}

/* Entries that are the same kernel: formats of one pixel size share theirs. */
TEST(BlitKernelTables, FormatsOfOneSizeShareKernels) {
  // Entries sit at format * 4 + variant, with v covering the four transparent and flip variants.
  // Formats 0, 1 and 6 share blit kernels, and so do 2 and 7, and 5 and 8. Filter entries 3 and 4
  // must differ even though those two formats share a stretch kernel.
  for (int v = 0; v < 4; v++) {
    EXPECT_EQ(blitFunctions[0 * 4 + v], blitFunctions[1 * 4 + v]);
    EXPECT_EQ(blitFunctions[0 * 4 + v], blitFunctions[6 * 4 + v]);
    EXPECT_EQ(blitFunctions[2 * 4 + v], blitFunctions[7 * 4 + v]);
    EXPECT_EQ(blitFunctions[5 * 4 + v], blitFunctions[8 * 4 + v]);
    EXPECT_EQ(stretchFunctions[4 * 4 + v], stretchFunctions[3 * 4 + v]);
    EXPECT_EQ(filterFunctions[5 * 4 + v], filterFunctions[8 * 4 + v]);
    EXPECT_NE(filterFunctions[3 * 4 + v], filterFunctions[4 * 4 + v]);
  }
}

/* ---- The rules' examples ---- */

class KernelExamples : public GraphicsFixture {
 protected:
  // Makes a bitmap `values` wide with every row holding the same values.
  BitmapData * Row(P format, std::vector<uint> values, int height = 1) {
    Instance * b = NewBitmap();
    EXPECT_TRUE(Bitmap_Allocate(b, nullptr, (int)values.size(), height, 0, format, true));
    BitmapData * d = Bitmap::Of(b);
    for (int y = 0; y < height; y++)
      for (size_t x = 0; x < values.size(); x++) Set(d, (int)x, y, values[x]);
    return d;
  }
  static std::vector<uint> Values(const BitmapData * d, int y = 0) {
    std::vector<uint> out;
    for (int x = 0; x < d->width; x++) out.push_back(Get(d, x, y));
    return out;
  }
};

// For sw 2 and w 4, columns 0 to 3 take ceil(1, 1, 1.5, 2) - 1 = 0, 0, 1, 1. Mirrored, 2 - up
// gives 1, 1, 0, 0.
TEST_F(KernelExamples, StretchPicksTheLastPixelOfEachGroup) {
  struct Case {
    int sw, w;
    bool flip;
    std::vector<uint> expected;
  } cases[] = {{2, 4, false, {0, 0, 1, 1}},
               {4, 2, false, {1, 3}},
               {3, 2, false, {1, 2}},
               {4, 2, true, {2, 0}},
               {2, 4, true, {1, 1, 0, 0}}};
  for (const Case & c : cases) {
    std::vector<uint> source;
    for (int n = 0; n < c.sw; n++) source.push_back((uint)n);
    BitmapData * src = Row(P::pixelFormat8, source);
    BitmapData * dst = Row(P::pixelFormat8, std::vector<uint>(c.w, 99));
    stretchFunctions[KernelIndex(P::pixelFormat8, false, c.flip)](src, dst, 0, 0, 0, 0, c.w, 1, c.sw, 1);
    EXPECT_EQ(Values(dst), c.expected) << c.sw << " to " << c.w << (c.flip ? " mirrored" : "");
  }
}

TEST_F(KernelExamples, PaletteConversions) {
  BitmapData * src = Row(P::pixelFormat8, {5});
  src->palette[5] = 0x80123456;
  struct Case {
    P target;
    uint blit, stretch;
  } cases[] = {{P::pixelFormat565, 0x11AA, 0x11AA},          {P::pixelFormat555, 0x08CA, 0x08CA},
               {P::pixelFormat444, 0x0135, 0x0135},          {P::pixelFormat888, 0x80123456, 0xFF123456},
               {P::pixelFormatRGBA, 0x80563412, 0xFF563412}, {P::pixelFormat8, 5, 5}};
  // One destination serves both kernels, so the stretch result overwrites the blit result before
  // its own check.
  for (const Case & c : cases) {
    BitmapData * dst = Row(c.target, {0});
    paletteBlitFunctions[KernelIndex(c.target, false, false)](src, dst, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(Get(dst, 0, 0), c.blit) << (int)c.target;
    paletteStretchFunctions[KernelIndex(c.target, false, false)](src, dst, 0, 0, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(Get(dst, 0, 0), c.stretch) << (int)c.target;
  }
}

TEST_F(KernelExamples, ThirtyTwoBitTransparencySplit) {
  const uint hidden = 0x00FFFFFF, black = 0xFF000000;
  for (bool flip : {false, true}) {
    BitmapData * src = Row(P::pixelFormat888, {hidden, black, 0});
    BitmapData * dst = Row(P::pixelFormat888, {7, 7, 7});
    blitFunctions[KernelIndex(P::pixelFormat888, true, flip)](src, dst, 0, 0, 0, 0, 3, 1);
    // Unflipped, 0x00FFFFFF is skipped for its alpha. Flipped, only the trailing 0 is skipped, and
    // it lands in column 0.
    const std::vector<uint> expected = flip ? std::vector<uint>{7, black, hidden} : std::vector<uint>{7, black, 7};
    EXPECT_EQ(Values(dst), expected) << flip;
    BitmapData * stretched = Row(P::pixelFormat888, {7, 7, 7});
    stretchFunctions[KernelIndex(P::pixelFormat888, true, flip)](src, stretched, 0, 0, 0, 0, 3, 1, 3, 1);
    const std::vector<uint> mirrored = flip ? std::vector<uint>{7, black, hidden} : std::vector<uint>{7, black, 7};
    EXPECT_EQ(Values(stretched), mirrored) << flip;
  }
}

TEST_F(KernelExamples, ShadesSkipZeroAndShift) {
  BitmapData * src = Row(P::pixelFormat8, {0, 16, 31, 32});
  // With shift 4 the values 0..32 need only entries 0..2: 16 and 31 both map to entry 1 (40), 32
  // to entry 2 (50), and 0 is skipped.
  byte table[16] = {};
  table[1] = 40;
  table[2] = 50;
  src->paletteShades = table;
  src->shadeShift = 4;
  BitmapData * dst = Row(P::pixelFormat8, {9, 9, 9, 9});
  shadedBlitFunctions[ShadedKernelIndex(P::pixelFormat8, false)](src, dst, 0, 0, 0, 0, 4, 1);
  EXPECT_EQ(Values(dst), (std::vector<uint>{9, 40, 40, 50}));
}

TEST_F(KernelExamples, FilterModes) {
  /* 2 x 1 to 4 x 2 grows both ways: bilinear, last row repeated. */
  BitmapData * src = Row(P::pixelFormat888, {0x10203040, 0x20406080});
  BitmapData * dst = Row(P::pixelFormat888, {0, 0, 0, 0}, 2);
  filterFunctions[KernelIndex(P::pixelFormat888, false, false)](src, dst, 0, 0, 0, 0, 4, 2, 2, 1);
  // Column 1 lies halfway between the two source pixels, so each byte is the mean, as 0x40 and
  // 0x80 give 0x60. Columns 2 and 3 clamp to the right pixel.
  const std::vector<uint> grown = {0x10203040, 0x18304860, 0x20406080, 0x20406080};
  EXPECT_EQ(Values(dst, 0), grown);
  EXPECT_EQ(Values(dst, 1), grown);

  /* 8 x 1 to 2 x 1 averages pixels 0, 1 and 4, 5. */
  BitmapData * wide = Row(P::pixelFormatAlpha, {10, 21, 200, 200, 40, 51, 200, 200});
  BitmapData * narrow = Row(P::pixelFormatAlpha, {0, 0});
  filterFunctions[KernelIndex(P::pixelFormatAlpha, false, false)](wide, narrow, 0, 0, 0, 0, 2, 1, 8, 1);
  EXPECT_EQ(Values(narrow), (std::vector<uint>{15, 45}));

  /* Growing in width only averages: 2 to 4 gives (a+b)/2, (a+b)/2, b, b. */
  BitmapData * two = Row(P::pixelFormatAlpha, {10, 21});
  BitmapData * four = Row(P::pixelFormatAlpha, {0, 0, 0, 0});
  filterFunctions[KernelIndex(P::pixelFormatAlpha, false, false)](two, four, 0, 0, 0, 0, 4, 1, 2, 1);
  EXPECT_EQ(Values(four), (std::vector<uint>{15, 15, 21, 21}));

  /* Transparent average: an empty sample counts in the divisor only; all empty leaves the pixel. */
  BitmapData * holes = Row(P::pixelFormat888, {0, 0x04040404, 0, 0});
  BitmapData * out = Row(P::pixelFormat888, {0x77, 0x77, 0x77, 0x77});
  filterFunctions[KernelIndex(P::pixelFormat888, true, false)](holes, out, 0, 0, 0, 0, 4, 1, 4, 1);
  // Pixels 2 and 3 average two empty samples, so the 0x77 already there stays.
  EXPECT_EQ(Values(out), (std::vector<uint>{0x02020202, 0x02020202, 0x77, 0x77}));
}

TEST_F(KernelExamples, EightBitFilterNeverWritesIndexZero) {
  BitmapData * src = Row(P::pixelFormat8, {3, 3, 3}, 3);
  BitmapData * dst = Row(P::pixelFormat8, {0, 0, 0}, 3);
  // Every entry is opaque black except source entry 3 and destination entries 7 and 9, which share
  // one colour; 9 is the expected match for every pixel.
  for (int n = 0; n < 256; n++) src->palette[n] = dst->palette[n] = 0xFF000000;
  src->palette[3] = 0xFF102030;
  dst->palette[7] = dst->palette[9] = 0xFF102030;
  filterFunctions[KernelIndex(P::pixelFormat8, false, false)](src, dst, 0, 0, 0, 0, 3, 3, 3, 3);
  EXPECT_EQ(Values(dst, 2), (std::vector<uint>{9, 9, 9}));
}

}  // namespace
