/* The float colour triples and the colour models: ColorRGB, ColorRGBAf, ColorHSV, ColorLab and
 * ColorCMYK, with the conversions between each one and its neighbour.
 *
 * ColorRGB is the hub: HSV, Lab and CMYK convert to and from it, and it converts to and from the
 * packed Color. A float channel becomes a byte by truncating component x 255 in single precision
 * and keeping the low 8 bits (components outside 0 to 1 are not clamped: 1.5 gives 0x7E); a
 * product that is NaN or beyond 32 bits gives 0.
 */
#pragma once

#include "graphics/color.h"
#include "object/types/units.h"

namespace zovra::gfx {

struct ColorRGB {
  float r, g, b; /* 0 to 1 */
};
struct ColorRGBAf {
  float r, g, b, a; /* 0 to 1 */
};
struct ColorHSV {
  zovra::sys::Degrees h; /* the hue, kept in radians like every angle; 0 to 360 degrees */
  float s, v;            /* percent, 0 to 100 */
};
struct ColorLab {
  float l, a, b; /* CIE L*a*b*, D65 white */
};
struct ColorCMYK {
  float c, m, y, k; /* percent, 0 to 100 */
};

/* component x 255 as a byte, by the rule above. */
byte ChannelByte(float component);

ColorRGB RGBFromColor(Color color);
Color ColorFromRGB(const ColorRGB & rgb);
ColorRGBAf RGBAfFromColorAlpha(ColorAlpha color);
ColorAlpha ColorAlphaFromRGBAf(const ColorRGBAf & rgba);
ColorRGBAf RGBAfFromColor(Color color); /* alpha 1 */
Color ColorFromRGBAf(const ColorRGBAf & rgba);
ColorHSV HSVFromRGB(const ColorRGB & rgb);
ColorRGB RGBFromHSV(const ColorHSV & hsv); /* a hue outside 0 to 360 gives NaN channels */
ColorLab LabFromRGB(const ColorRGB & rgb);
ColorRGB RGBFromLab(const ColorLab & lab);
ColorCMYK CMYKFromRGB(const ColorRGB & rgb);
ColorRGB RGBFromCMYK(const ColorCMYK & cmyk);

/* Registers the five float types with their conversions (Color's with ColorRGB is Color's own). */
bool RegisterColorModelTypes(Module * module);

}  // namespace zovra::gfx
