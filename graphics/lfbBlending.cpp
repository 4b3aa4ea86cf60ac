/* The blending loops behind graphics/lfbBlending.h: integer arithmetic per target format, floating
 * point only for the filtered colour of the blended Filter.
 */
#include "graphics/lfbBlending.h"

#include <algorithm>

#include "graphics/color.h"

namespace zovra::gfx {

namespace {

using P = PixelFormat;

// Clamps a sum to 255; with truncating division the blend sums below cannot exceed 255, so it acts
// only as a bound.
uint Cap255(uint v) { return v > 255 ? 255 : v; }

/* ---- One pixel ---- */

/* A 32-bit ARGB pixel over a pixelFormat888 pixel. */
uint OverArgb888(uint old, uint src, AlphaWriteMode mode) {
  // Source-over with alpha a and its complement b, each term divided by 255 and truncated
  // separately: a=128, source red 255 over old red 0 gives 128*255/255 + 127*0/255 = 128.
  const uint a = AlphaOf(src), b = 255 - a;
  const uint r = Cap255(a * RedOf(src) / 255 + b * RedOf(old) / 255);
  const uint g = Cap255(a * GreenOf(src) / 255 + b * GreenOf(old) / 255);
  const uint bl = Cap255(a * BlueOf(src) / 255 + b * BlueOf(old) / 255);
  uint alpha = AlphaOf(old);
  // Under write the target keeps the source's alpha; under blend it becomes a + b*oldAlpha/255; in
  // any other mode the old alpha stays.
  if (mode == AlphaWriteMode::write) alpha = a;
  if (mode == AlphaWriteMode::blend) alpha = Cap255(a + b * AlphaOf(old) / 255);
  return (alpha << 24) | MakeColor(r, g, bl);
}

/* A 32-bit ARGB pixel over a 16-bit pixel: 565 when `green6`, else 555. */
template <bool green6>
uint16 OverArgb16(uint16 old, uint src) {
  // 16-bit targets have no alpha, so the alpha mode is not taken here.
  const uint a = AlphaOf(src), b = 255 - a;
  constexpr int redShift = green6 ? 11 : 10;
  constexpr uint greenMax = green6 ? 63 : 31;
  const uint oldRed = (old >> redShift) & 31, oldGreen = (old >> 5) & greenMax, oldBlue = old & 31;
  // The source channel is scaled to the 5- or 6-bit range and weighted by a, the old field by b,
  // and the sum is clamped to fieldMax*255 (7905 = 31*255) before dividing, so the result never
  // spills into the next field: opaque red 255 gives 7905/255 = 31.
  const uint r = std::min(RedOf(src) * a * 31 / 255 + oldRed * b, 7905u) / 255;
  const uint g = std::min(GreenOf(src) * a * greenMax / 255 + oldGreen * b, greenMax * 255) / 255;
  const uint bl = std::min(BlueOf(src) * a * 31 / 255 + oldBlue * b, 7905u) / 255;
  return (uint16)((r << redShift) | (g << 5) | bl);
}

/* Coverage s of the tint over a colour: each of red, green and blue. */
Color CoverColor(Color old, uint n, ColorAlpha tint) {
  // n is coverage times tint alpha, 0..65025 (255*255), so tint and old colour are weighted out of
  // 65025 in a single division.
  const uint o = 65025 - n;
  return MakeColor(Cap255((RedOf(tint) * n + RedOf(old) * o) / 65025),
                   Cap255((GreenOf(tint) * n + GreenOf(old) * o) / 65025),
                   Cap255((BlueOf(tint) * n + BlueOf(old) * o) / 65025));
}

/* Writes a 32-bit ARGB value into target pixel `at` of a row, by the target's format. */
void PutArgb(P format, void * row, int at, uint src, AlphaWriteMode mode) {
  // Formats outside the three blendable ones leave the pixel as it was.
  switch (format) {
  case P::pixelFormat888: {
    uint & p = static_cast<uint *>(row)[at];
    p = OverArgb888(p, src, mode);
    break;
  }
  case P::pixelFormat565: {
    uint16 & p = static_cast<uint16 *>(row)[at];
    p = OverArgb16<true>(p, src);
    break;
  }
  case P::pixelFormat555: {
    uint16 & p = static_cast<uint16 *>(row)[at];
    p = OverArgb16<false>(p, src);
    break;
  }
  default: break;
  }
}

// Every blend entry returns at once, writing nothing, for a target that fails this.
bool Blendable(P format) {
  return format == P::pixelFormat888 || format == P::pixelFormat565 || format == P::pixelFormat555;
}

// Returns the address of pixel (x, y), not of the row's start; stride counts pixels, and the depth
// shift turns the pixel index into bytes.
void * RowOf(const BitmapData * b, int x, int y) {
  const size_t at = (size_t)y * b->stride + x;
  return b->picture + (at << GetColorDepthShifts(b->pixelFormat));
}

/* ---- Blit ---- */

void MaskBlit(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
              int w, int h, bool flip) {
  const ColorAlpha tint = surface->blitTint;
  for (int i = 0; i < h; i++) {
    const byte * s = static_cast<const byte *>(RowOf(src, sx, sy + i));
    void * row = RowOf(dst, dx, dy + i);
    for (int j = 0; j < w; j++) {
      // The source is an 8-bit coverage mask; with flip the row is read from its right end,
      // mirroring the block.
      const uint n = s[flip ? w - 1 - j : j] * (uint)AlphaOf(tint), o = 65025 - n;
      switch (dst->pixelFormat) {
      case P::pixelFormat888: {
        uint & p = static_cast<uint *>(row)[j];
        uint alpha = AlphaOf(p);
        // The same alpha rules as the ARGB path, computed on the 65025 scale: write stores n/255,
        // blend adds the old alpha weighted by 65025 - n.
        if (surface->alphaWrite == AlphaWriteMode::write) alpha = n / 255;
        if (surface->alphaWrite == AlphaWriteMode::blend) alpha = Cap255((n * 255 + o * AlphaOf(p)) / 65025);
        p = (alpha << 24) | CoverColor(ColorOf(p), n, tint);
        break;
      }
      case P::pixelFormat565: {
        uint16 & p = static_cast<uint16 *>(row)[j];
        p = To565(CoverColor(From565(p), n, tint));
        break;
      }
      case P::pixelFormat555: {
        uint16 & p = static_cast<uint16 *>(row)[j];
        p = To555(CoverColor(From555(p), n, tint));
        break;
      }
      default: return;
      }
    }
  }
}

}  // namespace

void BlendBlit(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
               int w, int h, bool flip) {
  if (!Blendable(dst->pixelFormat)) return;
  // An alpha-only source is a mask coloured by the surface's tint; any other source is read as
  // 32-bit ARGB.
  if (src->pixelFormat == P::pixelFormatAlpha) {
    MaskBlit(surface, src, dst, dx, dy, sx, sy, w, h, flip);
    return;
  }
  for (int i = 0; i < h; i++) {
    const uint * s = static_cast<const uint *>(RowOf(src, sx, sy + i));
    void * row = RowOf(dst, dx, dy + i);
    for (int j = 0; j < w; j++) PutArgb(dst->pixelFormat, row, j, s[flip ? w - 1 - j : j], surface->alphaWrite);
  }
}

void BlendStretch(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
                  int w, int h, int sw, int sh, bool flip) {
  if (!Blendable(dst->pixelFormat)) return;
  // Nearest-neighbour scaling by accumulators: each source row adds h, and a destination row is
  // written for each sh it holds. With sh=2 and h=3, source row 0 gives one row and source row 1
  // gives two, three in all; when shrinking, some source rows give none. Columns use w and sw the
  // same way, restarting at x 0 on each row.
  uint rows = 0;
  int y = dy;
  for (int r = 0; r < sh; r++) {
    const uint * s = static_cast<const uint *>(RowOf(src, sx, sy + r));
    for (rows += (uint)h; rows >= (uint)sh; rows -= (uint)sh, y++) {
      void * row = RowOf(dst, dx, y);
      uint columns = 0;
      int x = 0;
      for (int c = 0; c < sw; c++) {
        const uint v = s[flip ? sw - 1 - c : c];
        for (columns += (uint)w; columns >= (uint)sw; columns -= (uint)sw)
          PutArgb(dst->pixelFormat, row, x++, v, surface->alphaWrite);
      }
    }
  }
}

namespace {

/* Channel k (0 blue, 1 green, 2 red, 3 alpha) of a 32-bit value. */
double Channel(uint v, int k) { return (double)((v >> (8 * k)) & 0xFF); }

/* The filtered colour's channels, blue to alpha, for destination pixel (x, y) of the block. */
void FilteredArgb(const BitmapData * src, int sx, int sy, int w, int h, int sw, int sh, int x, int y, double out[4]) {
  auto at = [&](int c, int r) { return static_cast<const uint *>(RowOf(src, sx + c, sy + r))[0]; };
  // Only when both axes enlarge is the colour bilinear between the four nearest source pixels;
  // w=4, sw=2, x=1 gives column j=0 and fx=0.5, and the neighbours are clamped to the last row and
  // column.
  if (w > sw && h > sh) {
    const int i = (int)((int64)y * sh / h), j = (int)((int64)x * sw / w);
    const double fy = y * ((double)sh / h) - i, fx = x * ((double)sw / w) - j;
    const int i1 = std::min(i + 1, sh - 1), j1 = std::min(j + 1, sw - 1);
    const uint p00 = at(j, i), p01 = at(j1, i), p10 = at(j, i1), p11 = at(j1, i1);
    for (int k = 0; k < 4; k++)
      out[k] = ((1 - fx) * Channel(p00, k) + fx * Channel(p01, k)) * (1 - fy) +
               ((1 - fx) * Channel(p10, k) + fx * Channel(p11, k)) * fy;
    return;
  }
  // Otherwise the pixel averages a block of at most 2x2 source pixels starting at ((y+1)*sh/h),
  // clamped: h=2, sh=4 gives rows 2-3 for y=0 and row 3 alone for y=1, so count is never zero.
  const int r0 = (int)std::min<int64>((int64)(y + 1) * sh / h, sh - 1), r1 = std::min(r0 + 1, sh - 1);
  const int c0 = (int)std::min<int64>((int64)(x + 1) * sw / w, sw - 1), c1 = std::min(c0 + 1, sw - 1);
  double sum[4] = {};
  int count = 0;
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++, count++)
      for (int k = 0; k < 4; k++) sum[k] += Channel(at(c, r), k);
  for (int k = 0; k < 4; k++) out[k] = sum[k] / count;
}

}  // namespace

void BlendFilter(const SurfaceData * surface, const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy,
                 int w, int h, int sw, int sh, bool flip) {
  if (!Blendable(dst->pixelFormat)) return;
  for (int y = 0; y < h; y++) {
    void * row = RowOf(dst, dx, dy + y);
    for (int x = 0; x < w; x++) {
      double c[4];
      FilteredArgb(src, sx, sy, w, h, sw, sh, x, y, c);
      // Flip mirrors where the filtered pixel is written, not where it is read.
      const int at = flip ? w - 1 - x : x;
      const double a = c[3];
      if (dst->pixelFormat != P::pixelFormat888) {
        /* 16-bit targets take the blended Blit's rule on the filtered colour, truncated. */
        const uint argb = ((uint)a << 24) | MakeColor((uint)c[2], (uint)c[1], (uint)c[0]);
        PutArgb(dst->pixelFormat, row, at, argb, surface->alphaWrite);
        continue;
      }
      uint & p = static_cast<uint *>(row)[at];
      uint channels[4];
      // On 888 targets the blend stays in floating point until each channel is truncated; index k
      // matches Channel, 0 blue through 2 red.
      for (int k = 0; k < 3; k++) channels[k] = Cap255((uint)(c[k] * a / 255 + Channel(p, k) * (255 - a) / 255));
      channels[3] = AlphaOf(p);
      if (surface->alphaWrite == AlphaWriteMode::write) channels[3] = (uint)a;
      if (surface->alphaWrite == AlphaWriteMode::blend)
        channels[3] = Cap255((uint)(Channel(p, 3) * (255 - a) / 255 + a));
      p = channels[0] | (channels[1] << 8) | (channels[2] << 16) | (channels[3] << 24);
    }
  }
}

}  // namespace zovra::gfx
