/* The 30 conversion kernels, written once as a walk over the picture with a reader of the source
 * layout and a writer of the target layout.
 *
 * A reader gives the pixel's colour (a Color, no alpha) and says whether the pixel is empty for
 * the transparent variants: value 0, index 0 of an 8-bit picture, the whole 32-bit value 0 of a
 * 888 picture, alpha 0 of an RGBA picture. The kernels whose arithmetic is not "colour in,
 * colour out" (alpha channels, palette entries kept with their alpha, channel reordering) are
 * written out on their own.
 */
#include "graphics/convertKernels.h"

#include <type_traits>

namespace zovra::gfx {

namespace {

/* Calls `pixel(source pixel, target pixel reference)` over the whole picture. */
template <typename S, typename T, typename Pixel>
void Walk(const BitmapData * source, BitmapData * target, Pixel pixel) {
  const S * src = reinterpret_cast<const S *>(source->picture);
  T * dst = reinterpret_cast<T *>(target->picture);
  for (int i = 0; i < target->height; i++) {
    const S * s = src + (size_t)i * source->stride;
    T * d = dst + (size_t)i * target->stride;
    for (int j = 0; j < target->width; j++) pixel(s[j], d[j]);
  }
}

/* ---- Readers: the source pixel's colour, and whether it is empty ---- */

struct Read8 {
  using Pixel = byte;
  const ColorAlpha * palette;
  explicit Read8(const BitmapData * b) : palette(b->palette ? b->palette : GetDefaultPalette()) {}
  Color ColorAt(byte v) const { return ColorOf(palette[v]); }
  static bool Empty(byte v) { return v == 0; }
};
template <Color (*From)(uint16)>
struct Read16 {
  using Pixel = uint16;
  explicit Read16(const BitmapData *) {}
  static Color ColorAt(uint16 v) { return From(v); }
  static bool Empty(uint16 v) { return v == 0; }
};
using Read444 = Read16<From444>;
using Read555 = Read16<From555>;
using Read565 = Read16<From565>;
struct Read888 {
  using Pixel = uint;
  explicit Read888(const BitmapData *) {}
  static Color ColorAt(uint v) { return ColorOf(v); }
  static bool Empty(uint v) { return v == 0; }
};
struct ReadRGBA {
  using Pixel = uint;
  explicit ReadRGBA(const BitmapData *) {}
  static Color ColorAt(uint v) { return ColorOf(SwapRedBlue(v)); }
  static bool Empty(uint v) { return AlphaOf(v) == 0; }
};

/* ---- Colour to a 16-bit layout, plain or transparent ---- */

template <typename Reader, Color565 (*To)(Color), uint16 darkest>
void To16(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  const Reader reader(source);
  if (source->transparent) {
    Walk<typename Reader::Pixel, uint16>(source, target, [&](typename Reader::Pixel v, uint16 & out) {
      if (Reader::Empty(v)) {
        out = 0;
        return;
      }
      const uint16 value = To(reader.ColorAt(v));
      out = value ? value : darkest;
    });
  } else {
    Walk<typename Reader::Pixel, uint16>(source, target,
                                         [&](typename Reader::Pixel v, uint16 & out) { out = To(reader.ColorAt(v)); });
  }
}
template <typename Reader>
void To565K(const LFBSystem * s, const BitmapData * a, BitmapData * b) {
  To16<Reader, To565, 0x0821>(s, a, b);
}
template <typename Reader>
void To555K(const LFBSystem * s, const BitmapData * a, BitmapData * b) {
  To16<Reader, To555, 0x0421>(s, a, b);
}
template <typename Reader>
void To444K(const LFBSystem * s, const BitmapData * a, BitmapData * b) {
  To16<Reader, To444, 0x0111>(s, a, b);
}
/* 555 to 444 has no transparent variant: a pixel that converts to 0 stays 0. */
void K555To444(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  Walk<uint16, uint16>(source, target, [](uint16 v, uint16 & out) { out = To444(From555(v)); });
}

/* ---- 16-bit to 888: every pixel opaque, 0 included ---- */

template <typename Reader>
void To888From16(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  Walk<uint16, uint>(source, target, [](uint16 v, uint & out) { out = OpaqueColor(Reader::ColorAt(v)); });
}

/* ---- Palette entries to direct colour ---- */

void K8To888(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  const ColorAlpha * palette = Read8(source).palette;
  const bool transparent = source->transparent;
  Walk<byte, uint>(source, target, [&](byte v, uint & out) { out = transparent && !v ? 0 : palette[v]; });
}
void K8ToRGBA(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  const ColorAlpha * palette = Read8(source).palette;
  const bool transparent = source->transparent;
  Walk<byte, uint>(source, target, [&](byte v, uint & out) { out = transparent && !v ? 0 : SwapRedBlue(palette[v]); });
}

/* ---- Channel reordering and alpha channels ---- */

void KSwap(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  Walk<uint, uint>(source, target, [](uint v, uint & out) { out = SwapRedBlue(v); });
}
void KToAlpha(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  Walk<uint, byte>(source, target, [](uint v, byte & out) { out = AlphaOf(v); });
}
void KAlphaTo888(const LFBSystem *, const BitmapData * source, BitmapData * target) {
  Walk<byte, uint>(source, target, [](byte a, uint & out) { out = ((uint)a << 24) + 0xFFFFFF; });
}

/* ---- To a palette ---- */

/* The lookup serves only a target drawn with the system's own palette. */
bool UsesLookup(const LFBSystem * system, const BitmapData * target) {
  return system && system->rgbLookup && target->palette == system->palette;
}

/* `position` is the 15-bit lookup position of the pixel: its Color555 form, or for a 555 source
   the pixel itself (bit 15 is in no channel and is dropped so the lookup stays in its table). */
template <typename Reader>
uint LookupPosition(typename Reader::Pixel v, const Reader & reader) {
  if constexpr (std::is_same_v<Reader, Read555>)
    return v & 0x7FFF;
  else
    return To555(reader.ColorAt(v));
}

template <typename Reader, bool rgba = std::is_same_v<Reader, ReadRGBA>>
void To8(const LFBSystem * system, const BitmapData * source, BitmapData * target) {
  const Reader reader(source);
  const ColorAlpha * palette = target->palette ? target->palette : GetDefaultPalette();
  if (UsesLookup(system, target)) {
    const byte * lookup = system->rgbLookup;
    const byte darkest = lookup[0x0421];
    if (source->transparent || rgba) {
      Walk<typename Reader::Pixel, byte>(source, target, [&](typename Reader::Pixel v, byte & out) {
        /* For 888 only the colour counts here, the alpha byte is ignored. */
        const bool empty = std::is_same_v<Reader, Read888> ? ColorOf(v) == 0 : Reader::Empty(v);
        if (empty) {
          out = 0;
          return;
        }
        const byte index = lookup[LookupPosition(v, reader)];
        out = index ? index : darkest;
      });
    } else {
      Walk<typename Reader::Pixel, byte>(
          source, target, [&](typename Reader::Pixel v, byte & out) { out = lookup[LookupPosition(v, reader)]; });
    }
    return;
  }
  /* Matching never answers index 0, which stays for empty pixels. */
  Walk<typename Reader::Pixel, byte>(source, target, [&](typename Reader::Pixel v, byte & out) {
    if constexpr (rgba) {
      if (AlphaOf(v) <= 0xC0) {
        out = 0;
        return;
      }
    }
    out = (byte)BestColorMatch(palette, 1, 255, reader.ColorAt(v));
  });
}

constexpr int Index(PixelFormat from, PixelFormat to) { return (int)from * pixelFormatCount + (int)to; }

struct Table {
  ConvertKernel entries[pixelFormatCount * pixelFormatCount] = {};
  constexpr Table() {
    using P = PixelFormat;
    entries[Index(P::pixelFormat8, P::pixelFormat8)] = To8<Read8>;
    entries[Index(P::pixelFormat8, P::pixelFormat444)] = To444K<Read8>;
    entries[Index(P::pixelFormat8, P::pixelFormat555)] = To555K<Read8>;
    entries[Index(P::pixelFormat8, P::pixelFormat565)] = To565K<Read8>;
    entries[Index(P::pixelFormat8, P::pixelFormat888)] = K8To888;
    entries[Index(P::pixelFormat8, P::pixelFormatRGBA)] = K8ToRGBA;

    entries[Index(P::pixelFormat444, P::pixelFormat8)] = To8<Read444>;
    entries[Index(P::pixelFormat444, P::pixelFormat555)] = To555K<Read444>;
    entries[Index(P::pixelFormat444, P::pixelFormat565)] = To565K<Read444>;
    entries[Index(P::pixelFormat444, P::pixelFormat888)] = To888From16<Read444>;

    entries[Index(P::pixelFormat555, P::pixelFormat8)] = To8<Read555>;
    entries[Index(P::pixelFormat555, P::pixelFormat444)] = K555To444;
    entries[Index(P::pixelFormat555, P::pixelFormat565)] = To565K<Read555>;
    entries[Index(P::pixelFormat555, P::pixelFormat888)] = To888From16<Read555>;

    entries[Index(P::pixelFormat565, P::pixelFormat8)] = To8<Read565>;
    entries[Index(P::pixelFormat565, P::pixelFormat444)] = To444K<Read565>;
    entries[Index(P::pixelFormat565, P::pixelFormat555)] = To555K<Read565>;
    entries[Index(P::pixelFormat565, P::pixelFormat888)] = To888From16<Read565>;

    entries[Index(P::pixelFormat888, P::pixelFormat8)] = To8<Read888>;
    entries[Index(P::pixelFormat888, P::pixelFormat444)] = To444K<Read888>;
    entries[Index(P::pixelFormat888, P::pixelFormat555)] = To555K<Read888>;
    entries[Index(P::pixelFormat888, P::pixelFormat565)] = To565K<Read888>;
    entries[Index(P::pixelFormat888, P::pixelFormatAlpha)] = KToAlpha;
    entries[Index(P::pixelFormat888, P::pixelFormatRGBA)] = KSwap;

    entries[Index(P::pixelFormatAlpha, P::pixelFormat888)] = KAlphaTo888;

    entries[Index(P::pixelFormatRGBA, P::pixelFormat8)] = To8<ReadRGBA>;
    entries[Index(P::pixelFormatRGBA, P::pixelFormat555)] = To555K<ReadRGBA>;
    entries[Index(P::pixelFormatRGBA, P::pixelFormat565)] = To565K<ReadRGBA>;
    entries[Index(P::pixelFormatRGBA, P::pixelFormat888)] = KSwap;
    entries[Index(P::pixelFormatRGBA, P::pixelFormatAlpha)] = KToAlpha;
  }
};

constexpr Table table;

}  // namespace

const ConvertKernel * const convertFunctions = table.entries;

bool RegisterConvertKernelsModule(Module *) { return true; }

}  // namespace zovra::gfx
