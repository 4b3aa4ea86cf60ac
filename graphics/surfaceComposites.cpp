/* Surface operations built from the driver's: formatted and fitted text, gradients, bevelled
 * frames and tiling.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/surface.h"

namespace zovra::gfx {

// Each formatting buffer holds this many bytes plus one for the terminating NUL.
constexpr int formattedTextBytes = 1024; /* longer formatted texts are cut to this */

/* Formats into `buffer` (formattedTextBytes + 1 bytes) and answers the length it holds: a cut
   result's formatter count is the length it would have had, not what is there. */
static int FormatText(char * buffer, const char * format, va_list args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The formatter's return value is ignored. When the text is cut, it counts the full length, not
  // what the buffer holds.
  vsnprintf(buffer, formattedTextBytes + 1, format, args);
#pragma GCC diagnostic pop
  // Setting the last byte to NUL keeps strlen inside the buffer.
  buffer[formattedTextBytes] = 0;
  // A result that would be 2000 characters long gives 1024 here, the number of bytes actually
  // written.
  return (int)strlen(buffer);
}

// A null format draws nothing. The argument list is read once and ended before drawing starts.
void Surface_WriteTextf(Instance * self, int x, int y, const char * format, ...) {
  if (!format) return;
  char buffer[formattedTextBytes + 1];
  va_list args;
  va_start(args, format);
  const int length = FormatText(buffer, format, args);
  va_end(args);
  Surface_WriteText(self, x, y, buffer, length);
}

void Surface_CenterTextf(Instance * self, int x, int y, const char * format, ...) {
  if (!format) return;
  char buffer[formattedTextBytes + 1];
  va_list args;
  va_start(args, format);
  const int length = FormatText(buffer, format, args);
  va_end(args);
  int width = 0, height = 0;
  Surface_TextExtent(self, buffer, length, &width, &height);
  // Shifts the start left by half the measured width, using integer division. A text 101 pixels
  // wide at x = 200 starts at 150. With no driver the width stays 0, and the write does nothing.
  Surface_WriteText(self, x - width / 2, y, buffer, length);
}

void Surface_WriteTextDotsf(Instance * self, Alignment alignment, int x, int y, int width, const char * format, ...) {
  if (!format) return;
  char buffer[formattedTextBytes + 1];
  va_list args;
  va_start(args, format);
  const int length = FormatText(buffer, format, args);
  va_end(args);
  Surface_WriteTextDots(self, alignment, x, y, width, buffer, length);
}

/* Bytes of the UTF-8 character starting at text[i] within `len` bytes: its lead byte's count, or
   1 when the end or a NUL cuts the sequence (texts need not be valid UTF-8). */
static int CharacterBytes(const char * text, int i, int len) {
  // Lead bytes below 0xC0, which include ASCII and stray continuation bytes, count as one byte.
  // Bytes up to 0xDF count as two, up to 0xEF as three, and the rest as four. For C3 A9 with len
  // 1, n = 2 is more than the one byte left, so the result is 1.
  const byte lead = (byte)text[i];
  const int n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (n > len - i) return 1;
  for (int k = 1; k < n; k++)
    if (!text[i + k]) return 1;
  return n;
}

void Surface_WriteTextDots(Instance * self, Alignment alignment, int x, int y, int width, const char * text, int len) {
  if (!text) return;
  int tw = 0, th = 0;
  Surface_TextExtent(self, text, len, &tw, &th);
  // The text fits only when it is strictly narrower than the field; a text exactly `width` wide is
  // cut. With width 100 and tw 60, right alignment adds 39 and centring adds 20.
  if (tw < width) {
    if (alignment == Alignment::right)
      x += width - tw - 1;
    else if (alignment == Alignment::center)
      x += (width - tw) / 2;
    Surface_WriteText(self, x, y, text, len);
    return;
  }
  // The width of three dots is reserved first, and whole characters are then added while the total
  // still fits. With a field of 50, a dot of 4 and characters 10 wide, the total goes 12, 22, 32,
  // 42, and the fourth character (52) stops the loop. Three characters are drawn and the dots go
  // at x + 30. The dots are drawn even when no character fits.
  int dotWidth = 0;
  Surface_TextExtent(self, ".", 1, &dotWidth, &th);
  int64 total = 3 * (int64)dotWidth;
  int64 written = 0;
  int taken = 0;
  while (taken < len && text[taken]) {
    const int n = CharacterBytes(text, taken, len);
    int cw = 0;
    // Each character is measured on its own, and the widths are summed.
    Surface_TextExtent(self, text + taken, n, &cw, &th);
    if (total + cw > width) break;
    total += cw;
    written += cw;
    taken += n;
  }
  Surface_WriteText(self, x, y, text, taken);
  Surface_WriteText(self, (int)(x + written), y, "...", 3);
}

float ease(float t, float a, float b) {
  // With no easing the curve is the straight line t.
  if (a + b == 0) return t;
  // An a and b that overlap are scaled to sum to 1. For example, 0.8 and 0.6 become about 0.571
  // and 0.429.
  if (a + b > 1) {
    const float sum = a + b;
    a /= sum;
    b /= sum;
  }
  // k makes the three pieces meet and end at 1. With a = b = 0.25, k = 2/3: t = a gives a·k ≈
  // 0.167 on both sides, t = 0.5 gives 0.5, and t = 1 gives 1.
  const float k = 1 / (2 - a - b);
  if (t < a) return t * t * k / a;
  if (t < 1 - b) return k * (2 * t - a);
  return 1 - (1 - t) * (1 - t) * k / b;
}

/* The forward walk over the keys of one gradient. */
struct KeyWalk {
  // The walk only moves forward across calls to ColorAt. Positions must therefore come in rising
  // order, with a fresh walk for each gradient.
  int current = 0, previous = 0;
};

// The value is interpolated, then clamped to 0..255 and truncated. From 0 to 255 at f 0.5 gives
// 127.5, which becomes 127. The test `!(v > 0)` catches negatives as well as NaN.
static int ChannelAt(float from, float to, float f) {
  const float v = from + f * (to - from);
  if (!(v > 0)) return 0; /* NaN too */
  if (v >= 255) return 255;
  return (int)v;
}

/* The colour at position t; colour 0 without keys. */
static ColorAlpha ColorAt(const ColorKey * keys, int numKeys, float smoothness, float t, KeyWalk & walk) {
  if (!keys || numKeys < 1) return 0;
  // Moves to the first key whose percent is not below t, stopping at the last key. The keys are
  // walked in order, so they are taken to be sorted by percent.
  while (t > keys[walk.current].percent && walk.current < numKeys - 1) {
    walk.previous = walk.current;
    walk.current++;
  }
  const ColorKey & p = keys[walk.previous];
  const ColorKey & c = keys[walk.current];
  // Keys with equal percents, which includes t before the first key where both indices are 0, give
  // the earlier colour without a division by zero.
  if (p.percent == c.percent) return p.color;
  const float f = ease((t - p.percent) / (c.percent - p.percent), smoothness, smoothness);
  // The result is always fully opaque; the keys' alpha is not used.
  return 0xFF000000u |
         MakeColor(ChannelAt(RedOf(p.color), RedOf(c.color), f), ChannelAt(GreenOf(p.color), GreenOf(c.color), f),
                   ChannelAt(BlueOf(p.color), BlueOf(c.color), f));
}

void Surface_Gradient(Instance * self, const ColorKey * keys, int numKeys, float smoothness,
                      GradientDirection direction, int x1, int y1, int x2, int y2) {
  const Box box = Surface::Of(self)->box;
  // Nothing is drawn when the rectangle lies wholly outside the clipping box.
  if (x2 < box.left || box.right < x1 || y2 < box.top || box.bottom < y1) return;
  const bool horizontal = direction == GradientDirection::horizontal;
  const int64 start = horizontal ? x1 : y1, end = horizontal ? x2 : y2;
  const int64 low = horizontal ? box.left : box.top, high = horizontal ? box.right : box.bottom;
  const float step = 1.0f / (float)(end - start);
  const int64 first = std::max(start, low), last = std::min(end, high);
  float t = start >= low ? 0 : step * (float)(low - start);

  // Each band sets the surface's background and fills it with Area. The background is left at the
  // last band's colour.
  auto drawBand = [&](int64 from, int64 to, ColorAlpha color) {
    Surface_SetBackground(self, color);
    if (horizontal)
      Surface_Area(self, (int)from, y1, (int)to, y2);
    else
      Surface_Area(self, x1, (int)from, x2, (int)to);
  };
  KeyWalk walk;
  int64 bandStart = first;
  ColorAlpha bandColor = 0;
  for (int64 line = first; line <= last; line++, t += step) {
    const ColorAlpha color = ColorAt(keys, numKeys, smoothness, t, walk);
    if (line == first) {
      bandColor = color;
    } else if (color != bandColor) {
      drawBand(bandStart, line - 1, bandColor);
      bandStart = line;
      bandColor = color;
    }
  }
  if (first <= last) drawBand(bandStart, last, bandColor);
}

void PaletteGradient(ColorAlpha * palette, int numColors, const ColorKey * keys, int numKeys, float smoothness) {
  if (!palette) return;
  // The entries span t from 0 to 1. Five colours give 0, 0.25, 0.5, 0.75 and 1.
  const float step = 1.0f / (float)(numColors - 1);
  KeyWalk walk;
  float t = 0;
  for (int i = 0; i < numColors; i++, t += step) palette[i] = ColorAt(keys, numKeys, smoothness, t, walk);
}

void Surface_ThinBevel(Instance * self, bool inner, int x, int y, int w, int h) {
  // r and b are the inclusive right and bottom edges: x 10 and w 20 give r = 29.
  const int r = x + w - 1, b = y + h - 1;
  Surface_SetForeground(self, OpaqueColor(inner ? 0x808080 : 0xFFFFFF));
  // The top and left lines stop short of the far corners, which the bottom and right lines drawn
  // in the second colour then cover. `inner` swaps the two greys. The foreground is left at the
  // second colour.
  Surface_HLine(self, x, r - 1, y);
  Surface_VLine(self, y + 1, b - 1, x);
  Surface_SetForeground(self, OpaqueColor(inner ? 0xFFFFFF : 0x808080));
  Surface_HLine(self, x, r, b);
  Surface_VLine(self, y, b - 1, r);
}

// A two-pixel frame made of an outer and an inner ring of lines. The light and dark sides swap
// with `inner`. Unlike ThinBevel, this restores the foreground it found.
void Surface_Bevel(Instance * self, bool inner, int x, int y, int w, int h) {
  const int r = x + w - 1, b = y + h - 1;
  const ColorAlpha saved = Surface::Of(self)->foreground;
  Surface_SetForeground(self, OpaqueColor(inner ? 0x808080 : 0xE5EAF5));
  Surface_HLine(self, x, r - 1, y);
  Surface_VLine(self, y + 1, b - 1, x);
  Surface_SetForeground(self, OpaqueColor(inner ? 0x404040 : 0xFFFFFF));
  Surface_HLine(self, x + 1, r - 2, y + 1);
  Surface_VLine(self, y + 2, b - 2, x + 1);
  Surface_SetForeground(self, OpaqueColor(inner ? 0xE5EAF5 : 0x808080));
  Surface_HLine(self, x + 1, r - 1, b - 1);
  Surface_VLine(self, y + 1, b - 2, r - 1);
  Surface_SetForeground(self, OpaqueColor(inner ? 0xFFFFFF : 0x404040));
  Surface_HLine(self, x, r, b);
  Surface_VLine(self, y, b - 1, r);
  Surface_SetForeground(self, saved);
}

/* The source's size, or false when there is nothing to lay. */
static bool TileSize(Instance * src, int & W, int & H) {
  // A null source, or one with zero or negative size, gives false. The tiling loops, which step by
  // W or H, then never run with a step of zero.
  if (!src) return false;
  W = Bitmap::Of(src)->width;
  H = Bitmap::Of(src)->height;
  return W > 0 && H > 0;
}

void Surface_Tile(Instance * self, Instance * src, int dx, int dy, int w, int h) {
  int W, H;
  if (!TileSize(src, W, H)) return;
  // Whole tiles are laid, with the last column and row cut to fit. For w 100 and W 30, tiles go at
  // 0, 30, 60 and 90 with widths 30, 30, 30 and 10. The counters are int64 so that adding W cannot
  // overflow.
  for (int64 cx = 0; cx < w; cx += W)
    for (int64 cy = 0; cy < h; cy += H)
      Surface_Blit(self, src, (int)(dx + cx), (int)(dy + cy), 0, 0, (int)std::min<int64>(W, w - cx),
                   (int)std::min<int64>(H, h - cy));
}

/* Copies along x stretched to the full height, with `scale` (Stretch or Filter). */
template <typename Scale>
static void TileAcross(Instance * self, Instance * src, int dx, int dy, int w, int h, Scale scale) {
  int W, H;
  if (!TileSize(src, W, H)) return;
  for (int64 cx = 0; cx < w; cx += W) {
    const int c = (int)std::min<int64>(W, w - cx);
    // Each column keeps its width c but is scaled from the source's full height H to h.
    scale(self, src, (int)(dx + cx), dy, 0, 0, c, h, c, H);
  }
}
template <typename Scale>
static void TileDown(Instance * self, Instance * src, int dx, int dy, int w, int h, Scale scale) {
  int W, H;
  if (!TileSize(src, W, H)) return;
  for (int64 cy = 0; cy < h; cy += H) {
    const int c = (int)std::min<int64>(H, h - cy);
    // Each row keeps its height c but is scaled from the source's full width W to w.
    scale(self, src, dx, (int)(dy + cy), 0, 0, w, c, W, c);
  }
}

void Surface_HTile(Instance * self, Instance * src, int dx, int dy, int w, int h) {
  TileAcross(self, src, dx, dy, w, h, Surface_Stretch);
}
void Surface_VTile(Instance * self, Instance * src, int dx, int dy, int w, int h) {
  TileDown(self, src, dx, dy, w, h, Surface_Stretch);
}
void Surface_FilterHTile(Instance * self, Instance * src, int dx, int dy, int w, int h) {
  TileAcross(self, src, dx, dy, w, h, Surface_Filter);
}
void Surface_FilterVTile(Instance * self, Instance * src, int dx, int dy, int w, int h) {
  TileDown(self, src, dx, dy, w, h, Surface_Filter);
}

}  // namespace zovra::gfx
