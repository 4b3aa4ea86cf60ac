/* The frame-buffer driver's primitives: colours as pixel values, pixels, lines with their
 * pattern, rectangles, opaque and blended areas, clearing and character cells.
 *
 * Every primitive clips against the surface's box before it touches the picture, and the box
 * lies inside the target (displays and bitmaps clip it to their size when they make the
 * surface), so a pixel written is always inside both. Coordinates on a character-cell target are
 * divided into cells of 8 x 16 first.
 */
#include <algorithm>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "graphics/lfbRecords.h"
#include "object/memory/memoryBlocks.h"

namespace zovra::gfx {

namespace {

// The surface's driverData is taken to be an LFBSurface; the callers below test it for null before
// use, except where TargetOf has already vouched for it.
LFBSurface * RecordOf(Instance * surface) { return static_cast<LFBSurface *>(Surface::Of(surface)->driverData); }

/* The target of a surface, or null when there is nothing to draw into. */
BitmapData * TargetOf(Instance * surface) {
  // A surface without a record, a record without a bitmap, or a bitmap without a picture all give
  // null, so each primitive returns early on any of the three.
  LFBSurface * r = RecordOf(surface);
  BitmapData * b = r && r->bitmap ? Bitmap::Of(r->bitmap) : nullptr;
  return b && b->picture ? b : nullptr;
}

bool IsText(const BitmapData * b) { return b->pixelFormat == PixelFormat::pixelFormatText; }

/* Surface coordinates in cells on a character-cell target. */
void ToCells(const BitmapData * b, int & x, int & y) {
  if (!IsText(b)) return;
  x /= 8;
  y /= 16;
}

/* Where pixel (x, y) of the surface (inside its box) sits in the picture, in pixels. */
uint64 PixelIndex(Instance * surface, const BitmapData * b, int64 x, int64 y) {
  // The surface's offset places its origin inside the target; the index is counted in pixels of
  // the target's row stride.
  const zovra::sys::Point o = Surface::Of(surface)->offset;
  // With offset (5, 3), a stride of 640 and pixel (2, 1), the index is (2 + 5) + (1 + 3) * 640 =
  // 2567. The arithmetic is done in 64 bits so a large stride times a row cannot overflow.
  return (uint64)((x + o.x) + (y + o.y) * (int64)b->stride);
}

/* The pixel value of `c` in `b`'s format; false for formats that keep their previous value. */
bool PixelValue(Instance * display, const BitmapData * b, ColorAlpha c, int textShift, uint & value) {
  // 8-bit targets go through the display's 15-bit lookup table when there is a display, or
  // otherwise through a search of the bitmap's palette (or the default one). Character cells store
  // a palette index in 0..15 shifted by `textShift`.
  switch (b->pixelFormat) {
  case PixelFormat::pixelFormat8: {
    auto * d = display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
    value = d ? d->rgbLookup[To555(ColorOf(c))]
              : (uint)BestColorMatch(b->palette ? b->palette : GetDefaultPalette(), 0, 255, ColorOf(c));
    return true;
  }
  case PixelFormat::pixelFormat444: value = To444(ColorOf(c)); return true;
  case PixelFormat::pixelFormat555: value = To555(ColorOf(c)); return true;
  case PixelFormat::pixelFormat565: value = To565(ColorOf(c)); return true;
  case PixelFormat::pixelFormat888: value = c; return true;
  case PixelFormat::pixelFormatRGBA: value = SwapRedBlue(c); return true;
  case PixelFormat::pixelFormatText:
    // Foregrounds are shifted by 8 and backgrounds by 12, so a cell holds background << 12 |
    // foreground << 8 | character. A foreground matching index 4 gives 0x0400.
    value = (uint)BestColorMatch(b->palette ? b->palette : GetDefaultPalette(), 0, 15, ColorOf(c)) << textShift;
    return true;
  default: return false;
  }
}

/* Pixel access by size: the callers settle the size once. */
template <typename T>
T * Pixels(const BitmapData * b) {
  return reinterpret_cast<T *>(b->picture);
}

/* Calls f.template operator()<T>() with T the target's pixel type. */
template <typename F>
void BySize(const BitmapData * b, F && f) {
  // The shift is log2 of the bytes per pixel: 0 gives bytes, 1 gives 16-bit and anything else
  // gives 32-bit pixels.
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: f.template operator()<byte>(); break;
  case 1: f.template operator()<uint16>(); break;
  default: f.template operator()<uint>(); break;
  }
}

// `start` and `count` are in pixels of the target's size, not bytes, and each case offsets its own
// typed pointer by them.
void Fill(const BitmapData * b, uint64 start, uint count, uint value) {
  switch (GetColorDepthShifts(b->pixelFormat)) {
  case 0: zovra::sys::FillBytes(b->picture + start, (byte)value, count); break;
  case 1: zovra::sys::FillBytesBy2(Pixels<uint16>(b) + start, (uint16)value, count); break;
  default: zovra::sys::FillBytesBy4(Pixels<uint>(b) + start, value, count); break;
  }
}

// The rotations move the line pattern on by one pixel without losing bits, so a 16-pixel pattern
// repeats along the line.
uint16 RotateLeft(uint16 p) { return (uint16)((p << 1) | (p >> 15)); }
uint16 RotateRight(uint16 p) { return (uint16)((p >> 1) | (p << 15)); }

/* a x b / c truncated towards zero, exact for 64-bit operands with |b| <= |c| (the clipping's
   ratios), whose quotient therefore fits: the product is formed in 128 bits. */
int64 MulDiv(int64 a, int64 b, int64 c) {
  // The sign is worked out once and the division is done on magnitudes, which gives truncation
  // towards zero. For example, MulDiv(-6, 3, 4) divides 18 by 4 to get 4, and returns -4.
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const uint64 ua = a < 0 ? 0 - (uint64)a : (uint64)a, ub = b < 0 ? 0 - (uint64)b : (uint64)b;
  const uint64 uc = c < 0 ? 0 - (uint64)c : (uint64)c;
  // Four 32x32-bit partial products build the 128-bit product as hi:lo. `mid` collects the carries
  // into the upper half.
  const uint64 aLo = ua & 0xFFFFFFFF, aHi = ua >> 32, bLo = ub & 0xFFFFFFFF, bHi = ub >> 32;
  const uint64 ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64 mid = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
  const uint64 lo = (ll & 0xFFFFFFFF) | (mid << 32);
  const uint64 hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
  uint64 q = 0, r = 0;
  // Restoring long division, one bit at a time from the top. Quotient bits above 63 are dropped,
  // which relies on the quotient fitting, as the function's comment requires.
  for (int i = 127; i >= 0; i--) {
    const uint64 bit = i >= 64 ? (hi >> (i - 64)) & 1 : (lo >> i) & 1;
    r = (r << 1) | bit;
    if (r >= uc) {
      r -= uc;
      if (i < 64) q |= 1ull << i;
    }
  }
  return negative ? -(int64)q : (int64)q;
}

// Any nonzero textOpacity counts as opaque, so the result is always 0 or 1.
int TextOpacity(Instance * surface) { return Surface::Of(surface)->textOpacity != 0; }

}  // namespace

void LFB_SetForeground(Instance * display, Instance * surface, ColorAlpha color) {
  LFBSurface * r = RecordOf(surface);
  if (!r) return;
  // The colour is kept as given; the pixel value in the target's format is derived below.
  r->foregroundRgb = color;
  auto * d = display ? static_cast<LFBDisplay *>(Display::Of(display)->driverData) : nullptr;
  // With a font and a display, the shade row is the lightTable row of the colour's palette index,
  // found through the display's 15-bit lookup.
  if (r->font && d) r->paletteShades = d->lightTable[d->rgbLookup[To555(ColorOf(color))]];
  // The foreground shift of 8 and the background shift of 12 in SetBackground keep the two indices
  // in separate nibbles of a character cell.
  if (r->bitmap) PixelValue(display, Bitmap::Of(r->bitmap), color, 8, r->foreground);
}

void LFB_SetBackground(Instance * display, Instance * surface, ColorAlpha color) {
  LFBSurface * r = RecordOf(surface);
  if (r && r->bitmap) PixelValue(display, Bitmap::Of(r->bitmap), color, 12, r->background);
}

static bool Inside(const Box & box, int x, int y) {
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

ColorAlpha LFB_GetPixel(Instance *, Instance * surface, int x, int y) {
  const BitmapData * b = TargetOf(surface);
  if (!b) return 0;
  ToCells(b, x, y);
  // The box test comes after the cell conversion, so on text targets the box is in cells. A point
  // outside the box reads as 0, just as an unreadable format does.
  if (!Inside(Surface::Of(surface)->box, x, y)) return 0;
  const uint64 i = PixelIndex(surface, b, x, y);
  switch (b->pixelFormat) {
  case PixelFormat::pixelFormat8: return b->palette ? b->palette[b->picture[i]] : 0;
  case PixelFormat::pixelFormat444: return OpaqueColor(From444(Pixels<uint16>(b)[i]));
  case PixelFormat::pixelFormat555: return OpaqueColor(From555(Pixels<uint16>(b)[i]));
  case PixelFormat::pixelFormat565: return OpaqueColor(From565(Pixels<uint16>(b)[i]));
  case PixelFormat::pixelFormat888: return Pixels<uint>(b)[i];
  default: return 0; /* 4-bit, alpha, RGBA and character cells have no colour to answer */
  }
}

void LFB_PutPixel(Instance *, Instance * surface, int x, int y) {
  const BitmapData * b = TargetOf(surface);
  if (!b) return;
  ToCells(b, x, y);
  if (!Inside(Surface::Of(surface)->box, x, y)) return;
  const uint64 i = PixelIndex(surface, b, x, y);
  // A cell gets the foreground, the drawing character and, only when text is opaque, the
  // background. Otherwise its background bits are left as 0.
  const uint value = IsText(b) ? RecordOf(surface)->foreground | RecordOf(surface)->drawingChar |
                                     (TextOpacity(surface) ? RecordOf(surface)->background : 0)
                               : RecordOf(surface)->foreground;
  BySize(b, [&]<typename T>() { Pixels<T>(b)[i] = (T)value; });
}

/* The cell or pixel value of lines. */
static uint LineValue(Instance * surface, const BitmapData * b) {
  const LFBSurface * r = RecordOf(surface);
  if (!IsText(b)) return r->foreground;
  // This builds the same cell value as PutPixel; other targets take only the foreground.
  return r->foreground | r->drawingChar | (TextOpacity(surface) ? r->background : 0);
}

/* A run along x (vertical false) or y from `from` to `to` at `at`, already inside the box. */
static void DrawRun(Instance * surface, const BitmapData * b, bool vertical, int from, int to, int at, uint16 p,
                    bool reversed) {
  // A solid horizontal run that need not preserve cell backgrounds is filled in one call. Every
  // other run walks the pixels and tests the top bit of the pattern.
  const uint value = LineValue(surface, b);
  const bool keepCellBackground = IsText(b) && !TextOpacity(surface);
  const bool solid = p == 0xFFFF;
  BySize(b, [&]<typename T>() {
    T * picture = Pixels<T>(b);
    // Vertical runs are never filled this way, because their pixels are a stride apart rather than
    // contiguous.
    if (!vertical && solid && !keepCellBackground) {
      Fill(b, PixelIndex(surface, b, from, at), (uint)(to - from + 1), value);
      return;
    }
    uint16 pattern = p;
    for (int64 k = from; k <= to; k++) {
      const uint64 i = vertical ? PixelIndex(surface, b, at, k) : PixelIndex(surface, b, k, at);
      if (pattern & 0x8000) {
        /* Solid runs keep the cells' own backgrounds; patterned horizontal runs do not. */
        if (keepCellBackground && (solid || vertical))
          picture[i] = (T)((value & ~0xF000u) | (picture[i] & 0xF000u));
        else
          picture[i] = (T)value;
      }
      // The rotation direction follows whether the ends were swapped. Stipple 0 has already been
      // turned into 0xFFFF by the caller.
      pattern = reversed ? RotateLeft(pattern) : RotateRight(pattern);
    }
  });
}

void LFB_DrawLine(Instance *, Instance * surface, int x1, int y1, int x2, int y2) {
  const BitmapData * b = TargetOf(surface);
  if (!b) return;
  ToCells(b, x1, y1);
  ToCells(b, x2, y2);
  const Box box = Surface::Of(surface)->box;
  // A stipple of 0 means a solid line, so every bit of the pattern is set.
  const uint16 p = RecordOf(surface)->stipple ? RecordOf(surface)->stipple : 0xFFFF;
  // Horizontal and vertical lines are clipped by clamping their ends to the box, with no division;
  // a run wholly outside draws nothing.
  if (y1 == y2) {
    const bool reversed = x1 > x2;
    if (reversed) std::swap(x1, x2);
    if (y1 < box.top || y1 > box.bottom || x1 > box.right || x2 < box.left) return;
    DrawRun(surface, b, false, std::max(x1, box.left), std::min(x2, box.right), y1, p, reversed);
    return;
  }
  if (x1 == x2) {
    const bool reversed = y1 > y2;
    if (reversed) std::swap(y1, y2);
    if (x1 < box.left || x1 > box.right || y1 > box.bottom || y2 < box.top) return;
    DrawRun(surface, b, true, std::max(y1, box.top), std::min(y2, box.bottom), x1, p, reversed);
    return;
  }

  /* Clip in 64 bits: the ends of a line across the whole 32-bit range still clip exactly. */
  int64 X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  const int64 L = box.left, R = box.right, T = box.top, B = box.bottom;
  // Each clipped end slides along the line: with ends (-10, 0) and (10, 20) and box.left 0, Y1
  // gains MulDiv(20, 10, 20) = 10, giving (0, 10). The x pass runs before the y pass, so the y
  // pass works on the already-shortened line.
  if (X2 >= X1) {
    if (X1 < L) {
      if (X2 < L) return;
      Y1 += MulDiv(Y2 - Y1, L - X1, X2 - X1);
      X1 = L;
    }
    if (X2 > R) {
      if (X1 > R) return;
      // This subtracts (Y2 - Y1) * (X2 - R) / (X2 - X1) from Y2, written with a negated divisor so
      // the ratio stays in MulDiv's |b| <= |c| range.
      Y2 += MulDiv(Y2 - Y1, X2 - R, X1 - X2);
      X2 = R;
    }
  } else {
    if (X2 < L) {
      if (X1 < L) return;
      Y2 += MulDiv(Y1 - Y2, L - X2, X1 - X2);
      X2 = L;
    }
    if (X1 > R) {
      if (X2 > R) return;
      Y1 += MulDiv(Y1 - Y2, X1 - R, X2 - X1);
      X1 = R;
    }
  }
  if (Y2 >= Y1) {
    if (Y1 < T) {
      if (Y2 < T) return;
      X1 += MulDiv(X2 - X1, T - Y1, Y2 - Y1);
      Y1 = T;
    }
    if (Y2 > B) {
      if (Y1 > B) return;
      X2 += MulDiv(X2 - X1, Y2 - B, Y1 - Y2);
      Y2 = B;
    }
  } else {
    if (Y2 < T) {
      if (Y1 < T) return;
      X2 += MulDiv(X1 - X2, T - Y2, Y1 - Y2);
      Y2 = T;
    }
    if (Y1 > B) {
      if (Y2 > B) return;
      X1 += MulDiv(X1 - X2, Y1 - B, Y2 - Y1);
      Y1 = B;
    }
  }
  /* An end the clipping left outside (a line that misses the box) draws nothing. */
  if (X1 < L || X1 > R || X2 < L || X2 > R || Y1 < T || Y1 > B || Y2 < T || Y2 > B) return;

  // Cells take the whole value here, foreground, character and optional background together,
  // unlike DrawRun, which can keep a cell's background.
  const uint value = LineValue(surface, b); /* cells take the whole value */
  // Bresenham stepping: the longer axis advances every pixel and the other advances each time the
  // accumulated error reaches the longer delta. The loop draws dx + 1 or dy + 1 pixels, ends
  // included.
  const int64 dx = X2 > X1 ? X2 - X1 : X1 - X2, dy = Y2 > Y1 ? Y2 - Y1 : Y1 - Y2;
  const int sx = X2 > X1 ? 1 : -1, sy = Y2 > Y1 ? 1 : -1;
  BySize(b, [&]<typename T>() {
    T * picture = Pixels<T>(b);
    uint16 pattern = p;
    int64 x = X1, y = Y1, error = 0;
    const bool flat = dx > dy;
    for (int64 n = (flat ? dx : dy) + 1; n > 0; n--) {
      if (pattern & 0x8000) picture[PixelIndex(surface, b, x, y)] = (T)value;
      // General lines always rotate left, whichever end comes first.
      pattern = RotateLeft(pattern);
      if (flat) {
        x += sx;
        error += dy;
        if (error >= dx) {
          y += sy;
          error -= dx;
        }
      } else {
        y += sy;
        error += dx;
        if (error >= dy) {
          x += sx;
          error -= dy;
        }
      }
    }
  });
}

void LFB_Rectangle(Instance * display, Instance * surface, int x1, int y1, int x2, int y2) {
  // The four sides share their corners, so each corner is written twice. That is harmless for an
  // opaque value.
  LFB_DrawLine(display, surface, x1, y1, x2, y1);
  LFB_DrawLine(display, surface, x2, y1, x2, y2);
  LFB_DrawLine(display, surface, x2, y2, x1, y2);
  LFB_DrawLine(display, surface, x1, y2, x1, y1);
}

static uint BlendChannel(uint background, uint old, uint a) {
  // Each channel is weighted by alpha and its complement separately, then capped at 255. For
  // background 200, old 100 and alpha 128: 100 + 49 = 149.
  return std::min<uint>(255, background * a / 255 + old * (255 - a) / 255);
}
static Color BlendColor(Color background, Color old, uint a) {
  return MakeColor(BlendChannel(RedOf(background), RedOf(old), a), BlendChannel(GreenOf(background), GreenOf(old), a),
                   BlendChannel(BlueOf(background), BlueOf(old), a));
}

void LFB_Area(Instance *, Instance * surface, int x1, int y1, int x2, int y2) {
  const BitmapData * b = TargetOf(surface);
  if (!b) return;
  ToCells(b, x1, y1);
  ToCells(b, x2, y2);
  if (x2 < x1) std::swap(x1, x2); /* only x: a rectangle upside down is empty */
  const Box box = Surface::Of(surface)->box;
  // The requested area is intersected with the box; an empty intersection returns before the
  // record is read.
  const int left = std::max(x1, box.left), right = std::min(x2, box.right);
  const int top = std::max(y1, box.top), bottom = std::min(y2, box.bottom);
  if (left > right || top > bottom) return;
  const LFBSurface * r = RecordOf(surface);
  const ColorAlpha bg = Surface::Of(surface)->background;
  const uint a = AlphaOf(bg);
  const uint width = (uint)((int64)right - left + 1);
  // An opaque background, a Clear in progress, an 8-bit target or a cell target is filled row by
  // row. Only 12-, 15-, 16- and 24/32-bit targets are blended.
  if (a == 255 || r->clearing || b->pixelFormat == PixelFormat::pixelFormat8 || IsText(b)) {
    if (a != 255 && !r->clearing && IsText(b)) return; /* cells are not blended */
    // Cells are filled with the full cell value, so an area also writes the foreground and the
    // drawing character.
    const uint value = IsText(b) ? r->background | r->foreground | r->drawingChar : r->background;
    for (int64 y = top; y <= bottom; y++) Fill(b, PixelIndex(surface, b, left, y), width, value);
    return;
  }
  const AlphaWriteMode alphaWrite = Surface::Of(surface)->alphaWrite;
  for (int64 y = top; y <= bottom; y++) {
    const uint64 row = PixelIndex(surface, b, left, y);
    for (uint k = 0; k < width; k++) {
      switch (b->pixelFormat) {
      case PixelFormat::pixelFormat444: {
        uint16 & px = Pixels<uint16>(b)[row + k];
        px = To444(BlendColor(bg, From444(px), a));
        break;
      }
      case PixelFormat::pixelFormat555: {
        uint16 & px = Pixels<uint16>(b)[row + k];
        px = To555(BlendColor(bg, From555(px), a));
        break;
      }
      case PixelFormat::pixelFormat565: {
        uint16 & px = Pixels<uint16>(b)[row + k];
        px = To565(BlendColor(bg, From565(px), a));
        break;
      }
      case PixelFormat::pixelFormat888: {
        uint & px = Pixels<uint>(b)[row + k];
        // The stored alpha is kept, replaced by the background's alpha, or composited over. For
        // example, alpha 100 under a = 128 gives 128 + 100 * 127 / 255 = 177.
        uint alpha = AlphaOf(px);
        if (alphaWrite == AlphaWriteMode::write)
          alpha = a;
        else if (alphaWrite == AlphaWriteMode::blend)
          alpha = std::min<uint>(255, a + alpha * (255 - a) / 255);
        px = (alpha << 24) | BlendColor(bg, ColorOf(px), a);
        break;
      }
      // A format without a blend case stops the whole area at its first pixel.
      default: return; /* other formats are not blended */
      }
    }
  }
}

void LFB_Clear(Instance * display, Instance * surface, ClearType type) {
  LFBSurface * r = RecordOf(surface);
  const BitmapData * b = TargetOf(surface);
  if (!r || !b || type == ClearType::depthBuffer) return;
  const SurfaceData * s = Surface::Of(surface);
  // `clearing` tells Area to overwrite rather than blend, even when the background is translucent.
  // It is set only for the length of this call.
  r->clearing = true;
  const bool whole = s->offset.x == 0 && s->offset.y == 0 && s->box.left == 0 && s->box.top == 0 &&
                     s->box.right == s->width - 1 && s->box.bottom == s->height - 1;
  // When the box covers the whole surface with no offset and the rows have no padding, the picture
  // is cleared with a single Fill. When the stride is wider, Area writes row by row and skips the
  // bytes between rows.
  if (whole && (uint)s->width == b->stride)
    Fill(b, 0, b->size, r->background);
  else if (whole)
    LFB_Area(display, surface, 0, 0, s->box.right, s->box.bottom);
  else
    LFB_Area(display, surface, s->box.left, s->box.top, s->box.right, s->box.bottom);
  r->clearing = false;
}

void LFB_WriteText(Instance * display, Instance * surface, int x, int y, const char * text, int len) {
  LFBSurface * r = RecordOf(surface);
  if (!r) return;
  Instance * system = display ? Display::Of(display)->displaySystem : nullptr;
  const BitmapData * b = TargetOf(surface);
  // This only writes into character cells. On any other target it just clears `writingText` and
  // returns.
  if (!system || !(DisplaySystem::Of(system)->flags & displayText) || !b || !IsText(b) || !text) {
    r->writingText = false;
    return;
  }
  const Box box = Surface::Of(surface)->box;
  // `y` and `x` are in pixels and are divided into a cell row and column, as ToCells does.
  const int row = y / 16;
  if (row < box.top || row > box.bottom) return;
  // The column is kept in 64 bits, so it cannot overflow as it advances past box.right.
  int64 column = x / 8;
  uint16 * cells = Pixels<uint16>(b);
  for (int i = 0; i < len && column <= box.right; i++, column++) {
    if (column < box.left) continue; /* the text keeps its position: its first characters go */
    const uint64 at = PixelIndex(surface, b, column, row);
    // Transparent text keeps the existing background nibble of each cell.
    const uint back = TextOpacity(surface) ? r->background : (cells[at] & 0xF000u);
    // Casting to byte keeps characters above 127 from sign-extending into the colour bits.
    cells[at] = (uint16)(r->foreground | back | (byte)text[i]);
  }
}

}  // namespace zovra::gfx
