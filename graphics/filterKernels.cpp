/* The filter kernels: a block scaled with neighbouring source pixels blended, source and
 * destination of one format.
 *
 * Growing in both directions samples bilinearly (no half-pixel offset: destination pixel 0 is
 * source pixel 0, samples past the block repeat its last column or row); anything else averages
 * the at most 2 x 2 source pixels at the scaled position, so a shrink reads four pixels per output
 * whatever the scale, and equal sizes blur a little. Each channel is rounded to single precision
 * and then truncated, which the i686 build gives exactly too as it computes in SSE2.
 *
 * A family says how a pixel becomes four channel bytes and back: 888 and RGBA filter their four
 * bytes as they are, alpha coverage one byte, 16-bit pixels their colour with alpha 255, 8-bit
 * pixels their palette colour, matched back against the destination's palette over indices 1 to
 * 255. In the transparent kernels an empty sample counts as the destination pixel (bilinear) or
 * as nothing (average), and a pixel whose samples are all empty is left as it was.
 */
#include "graphics/blitKernels.h"

#include "graphics/color.h"

namespace zovra::gfx {

namespace {

/* Four channel bytes, from the lowest. */
struct Channels {
  int c[4];
};
Channels Split(uint v) { return {{(int)(v & 0xFF), (int)((v >> 8) & 0xFF), (int)((v >> 16) & 0xFF), (int)(v >> 24)}}; }
uint Join(const Channels & k) {
  return (uint)k.c[0] | ((uint)k.c[1] << 8) | ((uint)k.c[2] << 16) | ((uint)k.c[3] << 24);
}

struct Family32 {
  using T = uint;
  static constexpr int channels = 4;
  static Channels Sample(const BitmapData *, uint v) { return Split(v); }
  static Channels Current(const BitmapData *, uint v) { return Split(v); }
  static uint Write(const BitmapData *, const Channels & k) { return Join(k); }
};
struct FamilyAlpha {
  using T = byte;
  static constexpr int channels = 1;
  static Channels Sample(const BitmapData *, byte v) { return {{v, 0, 0, 0}}; }
  static Channels Current(const BitmapData *, byte v) { return {{v, 0, 0, 0}}; }
  static byte Write(const BitmapData *, const Channels & k) { return (byte)k.c[0]; }
};
template <Color (*From)(uint16), uint16 (*To)(Color)>
struct Family16 {
  using T = uint16;
  static constexpr int channels = 4;
  static Channels Sample(const BitmapData *, uint16 v) { return Split(OpaqueColor(From(v))); }
  static Channels Current(const BitmapData *, uint16 v) { return Split(OpaqueColor(From(v))); }
  static uint16 Write(const BitmapData *, const Channels & k) { return To(ColorOf(Join(k))); }
};
Color Of444(uint16 v) { return From444(v); }
Color Of555(uint16 v) { return From555(v); }
Color Of565(uint16 v) { return From565(v); }
uint16 Make444(Color c) { return To444(c); }
uint16 Make555(Color c) { return To555(c); }
uint16 Make565(Color c) { return To565(c); }
struct Family8 {
  using T = byte;
  static constexpr int channels = 4;
  static Channels Sample(const BitmapData * src, byte v) { return Split(src->palette[v]); }
  static Channels Current(const BitmapData * dst, byte v) { return Split(dst->palette[v]); }
  static byte Write(const BitmapData * dst, const Channels & k) {
    return (byte)BestColorMatch(dst->palette, 1, 255, ColorOf(Join(k)));
  }
};

/* The integer part of a scaled position rounded to single precision, kept inside the block:
   the rounding can carry a position just below the block's end onto it. */
int Position(double scaled, int size) {
  const int at = (int)(float)scaled;
  return at < size ? at : size - 1;
}

/* A channel's value rounded to single precision, then truncated toward zero. */
int Truncated(double value) { return (int)(float)value; }

template <typename Family, bool transparent>
void Bilinear(const BitmapData * src, const BitmapData * dst, const typename Family::T * block, int c0, int r0,
              double fx, double fy, int sw, int sh, typename Family::T & out) {
  using T = typename Family::T;
  const int c1 = c0 + 1 < sw ? c0 + 1 : sw - 1;
  const int r1 = r0 + 1 < sh ? r0 + 1 : sh - 1;
  const T * row0 = block + (size_t)r0 * src->stride;
  const T * row1 = block + (size_t)r1 * src->stride;
  const T samples[4] = {row0[c0], row0[c1], row1[c0], row1[c1]};
  Channels k[4];
  int empty = 0;
  for (int n = 0; n < 4; n++) {
    if (transparent && samples[n] == 0) {
      k[n] = Family::Current(dst, out);
      empty++;
    } else {
      k[n] = Family::Sample(src, samples[n]);
    }
  }
  if (transparent && empty == 4) return;
  Channels result = {};
  for (int ch = 0; ch < Family::channels; ch++)
    result.c[ch] = Truncated((1 - fy) * ((1 - fx) * k[0].c[ch] + fx * k[1].c[ch]) +
                             fy * ((1 - fx) * k[2].c[ch] + fx * k[3].c[ch]));
  out = Family::Write(dst, result);
}

template <typename Family, bool transparent>
void Average(const BitmapData * src, const BitmapData * dst, const typename Family::T * block, int xs, int ys, int sw,
             int sh, typename Family::T & out) {
  using T = typename Family::T;
  const int xe = xs + 1 < sw ? xs + 1 : sw - 1;
  const int ye = ys + 1 < sh ? ys + 1 : sh - 1;
  int sum[4] = {}, count = 0, drawn = 0;
  for (int y = ys; y <= ye; y++) {
    const T * row = block + (size_t)y * src->stride;
    for (int x = xs; x <= xe; x++) {
      count++;
      if (transparent && row[x] == 0) continue;
      drawn++;
      const Channels k = Family::Sample(src, row[x]);
      for (int ch = 0; ch < Family::channels; ch++) sum[ch] += k.c[ch];
    }
  }
  if (transparent && drawn == 0) return;
  /* Sums of at most four bytes divided by 1, 2 or 4 are exact in single precision: the integer
     quotient is the rounded-then-truncated value. */
  Channels result = {};
  for (int ch = 0; ch < Family::channels; ch++) result.c[ch] = sum[ch] / count;
  out = Family::Write(dst, result);
}

template <typename Family, bool transparent, bool flip>
void Filter(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh) {
  using T = typename Family::T;
  const T * block = reinterpret_cast<const T *>(src->picture) + (size_t)sy * src->stride + sx;
  T * row = reinterpret_cast<T *>(dst->picture) + (size_t)dy * dst->stride + dx;
  const double xScale = (double)sw / w, yScale = (double)sh / h;
  const bool bilinear = w > sw && h > sh;
  for (int i = 0; i < h; i++, row += dst->stride) {
    if (bilinear) {
      const int r0 = (int)((int64)i * sh / h);
      const double fy = i * yScale - r0;
      for (int j = 0; j < w; j++) {
        const int c0 = (int)((int64)j * sw / w);
        Bilinear<Family, transparent>(src, dst, block, c0, r0, j * xScale - c0, fy, sw, sh, row[flip ? w - 1 - j : j]);
      }
    } else {
      const int ys = Position(i * yScale, sh);
      for (int j = 0; j < w; j++)
        Average<Family, transparent>(src, dst, block, Position(j * xScale, sw), ys, sw, sh, row[flip ? w - 1 - j : j]);
    }
  }
}

using P = PixelFormat;

template <typename Family>
constexpr void Variants(StretchKernel * entries, P format) {
  const int at = KernelIndex(format, false, false);
  entries[at] = Filter<Family, false, false>;
  entries[at + 1] = Filter<Family, false, true>;
  entries[at + 2] = Filter<Family, true, false>;
  entries[at + 3] = Filter<Family, true, true>;
}

struct FilterTable {
  StretchKernel entries[variantTableSize] = {};
  constexpr FilterTable() {
    Variants<Family8>(entries, P::pixelFormat8);
    Variants<Family16<Of444, Make444>>(entries, P::pixelFormat444);
    Variants<Family16<Of555, Make555>>(entries, P::pixelFormat555);
    Variants<Family16<Of565, Make565>>(entries, P::pixelFormat565);
    Variants<Family32>(entries, P::pixelFormat888);
    Variants<FamilyAlpha>(entries, P::pixelFormatAlpha);
    Variants<Family32>(entries, P::pixelFormatRGBA);
  }
};

constexpr FilterTable filterTable;

}  // namespace

const StretchKernel * const filterFunctions = filterTable.entries;

}  // namespace zovra::gfx
