/* The blit and nearest-pixel stretch kernels, written once as walks over the block with a
 * transparency rule and a conversion of the source pixel for the destination.
 *
 * Transparency: 1- and 2-byte pixels, palette indices and shade values are empty when 0. The
 * 32-bit same-format pair differs on purpose: the unmirrored Transparent kernel skips a pixel whose
 * alpha byte is 0, the mirrored one only the whole value 0, so a pixel of alpha 0 with a colour is
 * drawn mirrored. Palette blits keep the entry's alpha in 32-bit destinations; palette and shaded
 * stretches make it 255.
 */
#include "graphics/blitKernels.h"

#include "graphics/color.h"
#include "object/memory/memoryBlocks.h"

namespace zovra::gfx {

namespace {

using zovra::sys::CopyBytes;
using zovra::sys::CopyBytesBy2;
using zovra::sys::CopyBytesBy4;

/* ---- Transparency rules ---- */

struct Opaque {
  static bool Skip(uint) { return false; }
};
struct ZeroEmpty {
  static bool Skip(uint v) { return v == 0; }
};
struct AlphaEmpty {
  static bool Skip(uint v) { return AlphaOf(v) == 0; }
};

/* ---- Conversions of a source pixel for the destination ---- */

template <typename T>
struct Same {
  using S = T;
  using D = T;
  static T Of(const BitmapData *, T v) { return v; }
};

/* Palette index n to the destination's value; Keep: 32-bit destinations keep the entry's alpha,
   else it becomes 255. */
struct IndexTo8 {
  static byte Of(const ColorAlpha *, byte n) { return n; }
};
template <uint16 (*To)(Color)>
struct IndexTo16 {
  static uint16 Of(const ColorAlpha * palette, byte n) { return To(ColorOf(palette[n])); }
};
uint16 Make444(Color c) { return To444(c); }
uint16 Make555(Color c) { return To555(c); }
uint16 Make565(Color c) { return To565(c); }
template <bool keep>
struct IndexTo888 {
  static uint Of(const ColorAlpha * palette, byte n) { return keep ? palette[n] : OpaqueColor(palette[n]); }
};
template <bool keep>
struct IndexToRGBA {
  static uint Of(const ColorAlpha * palette, byte n) {
    return SwapRedBlue(keep ? palette[n] : OpaqueColor(palette[n]));
  }
};

template <typename Target, typename T>
struct FromPalette {
  using S = byte;
  using D = T;
  static T Of(const BitmapData * src, byte n) { return (T)Target::Of(src->palette, n); }
};
template <typename Target, typename T>
struct FromShades {
  using S = byte;
  using D = T;
  static T Of(const BitmapData * src, byte v) {
    return (T)Target::Of(src->palette, src->paletteShades[v >> (src->shadeShift & 31)]);
  }
};

/* ---- Blit: the block copied pixel by pixel, mirrored or not ---- */

template <typename Convert, typename Rule, bool flip>
void Blit(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h) {
  using S = typename Convert::S;
  using D = typename Convert::D;
  const S * s = reinterpret_cast<const S *>(src->picture) + (size_t)sy * src->stride + sx;
  D * d = reinterpret_cast<D *>(dst->picture) + (size_t)dy * dst->stride + dx + (flip ? w - 1 : 0);
  for (int i = 0; i < h; i++, s += src->stride, d += dst->stride) {
    for (int j = 0; j < w; j++) {
      const S v = s[j];
      if (Rule::Skip(v)) continue;
      d[flip ? -j : j] = Convert::Of(src, v);
    }
  }
}

/* Plain same-format blits copy each row as one block. */
template <typename T, void (*Copy)(void *, const void *, uint)>
void BlitRows(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h) {
  const T * s = reinterpret_cast<const T *>(src->picture) + (size_t)sy * src->stride + sx;
  T * d = reinterpret_cast<T *>(dst->picture) + (size_t)dy * dst->stride + dx;
  for (int i = 0; i < h; i++, s += src->stride, d += dst->stride) Copy(d, s, (uint)w);
}

/* ---- Stretch: nearest pixel, with integer accumulators ---- */

/* Source row r gives destination rows while the row accumulator reaches sh, and source column c
   destination pixels while the column accumulator reaches sw; so each destination row and pixel
   is written once. The mirrored kernels read each source row from its right end. */
template <typename Convert, typename Rule, bool flip>
void Stretch(const BitmapData * src, BitmapData * dst, int dx, int dy, int sx, int sy, int w, int h, int sw, int sh) {
  using S = typename Convert::S;
  using D = typename Convert::D;
  const S * s = reinterpret_cast<const S *>(src->picture) + (size_t)sy * src->stride + sx;
  D * row = reinterpret_cast<D *>(dst->picture) + (size_t)dy * dst->stride + dx;
  uint rows = 0;
  for (int r = 0; r < sh; r++, s += src->stride) {
    for (rows += (uint)h; rows >= (uint)sh; rows -= (uint)sh, row += dst->stride) {
      D * d = row;
      uint columns = 0;
      for (int c = 0; c < sw; c++) {
        const S v = s[flip ? sw - 1 - c : c];
        columns += (uint)w;
        if (Rule::Skip(v)) {
          for (; columns >= (uint)sw; columns -= (uint)sw) d++;
          continue;
        }
        const D value = Convert::Of(src, v);
        for (; columns >= (uint)sw; columns -= (uint)sw) *d++ = value;
      }
    }
  }
}

/* ---- The tables ---- */

using P = PixelFormat;

/* The four variants of one family, in index order. */
template <typename Convert, typename Transparent, typename TransparentFlip = Transparent>
constexpr void Variants(BlitKernel * entries, P format, BlitKernel plain) {
  const int at = KernelIndex(format, false, false);
  entries[at] = plain;
  entries[at + 1] = Blit<Convert, Opaque, true>;
  entries[at + 2] = Blit<Convert, Transparent, false>;
  entries[at + 3] = Blit<Convert, TransparentFlip, true>;
}
template <typename Convert, typename Transparent, typename TransparentFlip = Transparent>
constexpr void Variants(StretchKernel * entries, P format) {
  const int at = KernelIndex(format, false, false);
  entries[at] = Stretch<Convert, Opaque, false>;
  entries[at + 1] = Stretch<Convert, Opaque, true>;
  entries[at + 2] = Stretch<Convert, Transparent, false>;
  entries[at + 3] = Stretch<Convert, TransparentFlip, true>;
}

struct BlitTables {
  BlitKernel same[variantTableSize] = {};
  BlitKernel palette[variantTableSize] = {};
  BlitKernel shaded[shadedTableSize] = {};
  constexpr BlitTables() {
    for (P f : {P::pixelFormat4, P::pixelFormat8, P::pixelFormatAlpha})
      Variants<Same<byte>, ZeroEmpty>(same, f, BlitRows<byte, CopyBytes>);
    for (P f : {P::pixelFormat444, P::pixelFormat555, P::pixelFormat565, P::pixelFormatText})
      Variants<Same<uint16>, ZeroEmpty>(same, f, BlitRows<uint16, CopyBytesBy2>);
    for (P f : {P::pixelFormat888, P::pixelFormatRGBA})
      Variants<Same<uint>, AlphaEmpty, ZeroEmpty>(same, f, BlitRows<uint, CopyBytesBy4>);

    PaletteRow<IndexTo8, byte>(P::pixelFormat8);
    PaletteRow<IndexTo16<Make444>, uint16>(P::pixelFormat444);
    PaletteRow<IndexTo16<Make555>, uint16>(P::pixelFormat555);
    PaletteRow<IndexTo16<Make565>, uint16>(P::pixelFormat565);
    PaletteRow<IndexTo888<true>, uint>(P::pixelFormat888);
    PaletteRow<IndexToRGBA<true>, uint>(P::pixelFormatRGBA);
  }
  template <typename Target, typename T>
  constexpr void PaletteRow(P format) {
    Variants<FromPalette<Target, T>, ZeroEmpty>(palette, format, Blit<FromPalette<Target, T>, Opaque, false>);
    shaded[ShadedKernelIndex(format, false)] = Blit<FromShades<Target, T>, ZeroEmpty, false>;
    shaded[ShadedKernelIndex(format, true)] = Blit<FromShades<Target, T>, ZeroEmpty, true>;
  }
};

struct StretchTables {
  StretchKernel same[variantTableSize] = {};
  StretchKernel palette[variantTableSize] = {};
  StretchKernel shaded[shadedTableSize] = {};
  constexpr StretchTables() {
    for (P f : {P::pixelFormat4, P::pixelFormat8, P::pixelFormatAlpha}) Variants<Same<byte>, ZeroEmpty>(same, f);
    for (P f : {P::pixelFormat444, P::pixelFormat555, P::pixelFormat565, P::pixelFormatText})
      Variants<Same<uint16>, ZeroEmpty>(same, f);
    for (P f : {P::pixelFormat888, P::pixelFormatRGBA}) Variants<Same<uint>, AlphaEmpty, ZeroEmpty>(same, f);

    PaletteRow<IndexTo8, byte>(P::pixelFormat8);
    PaletteRow<IndexTo16<Make444>, uint16>(P::pixelFormat444);
    PaletteRow<IndexTo16<Make555>, uint16>(P::pixelFormat555);
    PaletteRow<IndexTo16<Make565>, uint16>(P::pixelFormat565);
    PaletteRow<IndexTo888<false>, uint>(P::pixelFormat888);
    PaletteRow<IndexToRGBA<false>, uint>(P::pixelFormatRGBA);
  }
  template <typename Target, typename T>
  constexpr void PaletteRow(P format) {
    Variants<FromPalette<Target, T>, ZeroEmpty>(palette, format);
    shaded[ShadedKernelIndex(format, false)] = Stretch<FromShades<Target, T>, ZeroEmpty, false>;
    shaded[ShadedKernelIndex(format, true)] = Stretch<FromShades<Target, T>, ZeroEmpty, true>;
  }
};

constexpr BlitTables blitTables;
constexpr StretchTables stretchTables;

}  // namespace

const BlitKernel * const blitFunctions = blitTables.same;
const BlitKernel * const paletteBlitFunctions = blitTables.palette;
const BlitKernel * const shadedBlitFunctions = blitTables.shaded;
const StretchKernel * const stretchFunctions = stretchTables.same;
const StretchKernel * const paletteStretchFunctions = stretchTables.palette;
const StretchKernel * const shadedStretchFunctions = stretchTables.shaded;

bool RegisterBlitKernelsModule(Module *) { return true; }

}  // namespace zovra::gfx
