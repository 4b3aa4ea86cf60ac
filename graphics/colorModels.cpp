/* The colour models' arithmetic and their registration as struct classes with conversion
 * properties. The constants and the order of the tests are those every stored colour was made
 * with, so they are kept exactly, single and double precision alike.
 */
#include "graphics/colorModels.h"

#include <cmath>

namespace zovra::gfx {

using zovra::sys::DegreesToRadians;
using zovra::sys::RadiansToDegrees;

// The product is truncated toward zero through int64 and then cut to its low byte, so values
// outside 0 to 255 wrap instead of clamping: -0.5 gives -127.5, then -127, then byte 0x81.
byte ChannelByte(float component) {
  const float product = component * 255;
  /* NaN and huge products have no integer: they give 0 instead of an undefined conversion. */
  if (!(std::fabs(product) < 4294967296.0f)) return 0;
  return (byte)(int64)product;
}

// Each byte is divided by 255, so 0 maps to 0.0 and 255 to 1.0.
ColorRGB RGBFromColor(Color color) { return {RedOf(color) / 255.0f, GreenOf(color) / 255.0f, BlueOf(color) / 255.0f}; }
Color ColorFromRGB(const ColorRGB & rgb) {
  return MakeColor(ChannelByte(rgb.r), ChannelByte(rgb.g), ChannelByte(rgb.b));
}
ColorRGBAf RGBAfFromColorAlpha(ColorAlpha color) {
  return {RedOf(color) / 255.0f, GreenOf(color) / 255.0f, BlueOf(color) / 255.0f, AlphaOf(color) / 255.0f};
}
// Alpha goes into bits 24-31, above the 24 bits MakeColor fills.
ColorAlpha ColorAlphaFromRGBAf(const ColorRGBAf & rgba) {
  return ((ColorAlpha)ChannelByte(rgba.a) << 24) |
         MakeColor(ChannelByte(rgba.r), ChannelByte(rgba.g), ChannelByte(rgba.b));
}
ColorRGBAf RGBAfFromColor(Color color) {
  return {RedOf(color) / 255.0f, GreenOf(color) / 255.0f, BlueOf(color) / 255.0f, 1.0f};
}
// The alpha is ignored, the same way ColorOf drops it from a packed ColorAlpha.
Color ColorFromRGBAf(const ColorRGBAf & rgba) {
  return MakeColor(ChannelByte(rgba.r), ChannelByte(rgba.g), ChannelByte(rgba.b));
}

// Hue comes from which channel is largest and how the other two compare. For (1, 0, 0.5), r is the
// max with d 1, so x = 0.5 - 1 = -0.5, which becomes 5.5, giving 330 degrees, s 100 and v 100.
// Grays, black included, return at d == 0 with hue and saturation 0, so s = d / max never divides
// by zero.
ColorHSV HSVFromRGB(const ColorRGB & rgb) {
  const float max = std::fmax(rgb.r, std::fmax(rgb.g, rgb.b));
  const float min = std::fmin(rgb.r, std::fmin(rgb.g, rgb.b));
  const float d = max - min;
  if (d == 0) return {0, 0, 100 * max};
  const float s = d / max;
  double x;
  /* r is tested first, then g: a tie takes the earlier sector. */
  if (rgb.r == max)
    x = (max - rgb.b) / d - (max - rgb.g) / d;
  else if (rgb.g == max)
    x = 2 + (max - rgb.r) / d - (max - rgb.b) / d;
  else
    x = 4 + (max - rgb.g) / d - (max - rgb.r) / d;
  // Only the red sector can go negative, when blue exceeds green; adding 6 wraps it into 0 to 6.
  if (x < 0) x += 6;
  return {DegreesToRadians(60 * x), 100 * s, 100 * max};
}

// The sector is the whole part of degrees / 60 and f is the fraction within it. For hue 90 degrees
// with s and v at 100, x is 1.5, so i is 1 and f is 0.5, giving p 0 and q 0.5, hence (0.5, 1, 0).
ColorRGB RGBFromHSV(const ColorHSV & hsv) {
  double x = RadiansToDegrees(hsv.h) / 60;
  /* 360 degrees is hue 0; the trip through radians may leave it a hair above 6. */
  if (std::fabs(x - 6) < 1e-9) x = 0;
  const float v = hsv.v / 100, s = hsv.s / 100;
  const double whole = std::trunc(x);
  // A negative x, or one of 6 or more, makes i -1, which falls to the NaN default.
  const int i = whole >= 0 && whole < 6 ? (int)whole : -1;
  const float f = (float)(x - whole);
  const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (i) {
  case 0: return {v, t, p};
  case 1: return {q, v, p};
  case 2: return {p, v, t};
  case 3: return {p, q, v};
  case 4: return {t, p, v};
  case 5: return {v, p, q};
  default: return {NAN, NAN, NAN};
  }
}

// A cube root above the threshold, and a straight line below it.
static float LabF(float t) { return t > 0.008856f ? std::pow(t, 1.0f / 3) : 7.787f * t + 0.13793103f; }

// The channels are made linear, mixed into X, Y and Z, and given the same Lab curve. X and Z are
// divided by the factors RGBFromLab multiplies back, so the two functions invert each other up to
// rounding.
ColorLab LabFromRGB(const ColorRGB & rgb) {
  /* No linear segment near 0: every channel takes the power curve. */
  auto linear = [](float c) { return (float)std::pow((c + 0.055) / 1.055, 2.4); };
  const float r = linear(rgb.r), g = linear(rgb.g), b = linear(rgb.b);
  const float x = (0.412453f * r + 0.357580f * g + 0.180423f * b) / 0.950456f;
  const float y = 0.212671f * r + 0.715160f * g + 0.072169f * b;
  const float z = (0.019334f * r + 0.119193f * g + 0.950227f * b) / 1.088754f;
  // Very dark colours take the straight-line L instead of the curve through LabF.
  const float l = y > 0.008856 ? 116 * LabF(y) - 16 : 903.3f * y;
  return {l, 500 * (LabF(x) - LabF(y)), 200 * (LabF(y) - LabF(z))};
}

// Undoes LabF: it cubes above the threshold and inverts the straight line below it.
static float LabInverse(float f) { return f > 0.206893f ? f * f * f : (116 * f - 16) / 903.3f; }

// This curve does have a straight segment below its threshold, unlike the one in LabFromRGB. The
// result is clamped to 0 to 1; a NaN fails the first test and becomes 1.
static float GammaChannel(float c) {
  c = c > 0.00304f ? 1.055f * std::pow(c, 1 / 2.4f) - 0.055f : 12.92f * c;
  if (!(c < 1)) return 1; /* NaN too */
  if (!(c > 0)) return 0;
  return c;
}

// Y comes from L alone. The a and b values move fy up or down to give the x and z terms, and the
// matrix maps X, Y and Z back to the three channels.
ColorRGB RGBFromLab(const ColorLab & lab) {
  const float y = lab.l > 7.999625f ? std::pow((lab.l + 16) / 116, 3.0f) : lab.l / 903.3f;
  const float fy = y > 0.008856f ? (lab.l + 16) / 116 : (903.3f * y + 16) / 116;
  const float x = 0.950456f * LabInverse(fy + lab.a / 500);
  const float z = 1.088754f * LabInverse(fy - lab.b / 200);
  return {GammaChannel(3.240479f * x - 1.537150f * y - 0.498535f * z),
          GammaChannel(-0.969256f * x + 1.875992f * y + 0.041556f * z),
          GammaChannel(0.055648f * x - 0.204043f * y + 1.057311f * z)};
}

// K is the smallest complement and the rest are scaled by 1 - k. For (1, 0.5, 0), c is 0, m is
// 0.5, y is 1 and k is 0, giving (0, 50, 100, 0). Pure black returns early, before 1 - k would
// divide by zero.
ColorCMYK CMYKFromRGB(const ColorRGB & rgb) {
  const float c = 1 - rgb.r, m = 1 - rgb.g, y = 1 - rgb.b;
  const float k = std::fmin(c, std::fmin(m, y));
  if (k == 1) return {0, 0, 0, 100};
  return {(c - k) / (1 - k) * 100, (m - k) / (1 - k) * 100, (y - k) / (1 - k) * 100, 100 * k};
}

// Each channel is clamped to 0 to 1. With k at 50 and a part of 50, it gives 1 - (0.5 + 0.5 × 0.5)
// = 0.25.
ColorRGB RGBFromCMYK(const ColorCMYK & cmyk) {
  const float k = cmyk.k / 100;
  auto channel = [k](float part) { return std::fmin(1.0f, std::fmax(0.0f, 1 - (k + (1 - k) * part / 100))); };
  return {channel(cmyk.c), channel(cmyk.m), channel(cmyk.y)};
}

/* ---- Registration: each model converts with its neighbour (the object first, the other
   type's value through a pointer for structures) ---- */

static void RGBAf_SetColorAlpha(ColorRGBAf * self, ColorAlpha color) { *self = RGBAfFromColorAlpha(color); }
// A get converts the stored fields each time it is called, and a set overwrites every field of the
// object.
static ColorAlpha RGBAf_GetColorAlpha(ColorRGBAf * self) { return ColorAlphaFromRGBAf(*self); }
static void RGBAf_SetColor(ColorRGBAf * self, Color color) { *self = RGBAfFromColor(color); }
static Color RGBAf_GetColor(ColorRGBAf * self) { return ColorFromRGBAf(*self); }
static void HSV_SetRGB(ColorHSV * self, const ColorRGB * rgb) { *self = HSVFromRGB(*rgb); }
static void HSV_GetRGB(ColorHSV * self, ColorRGB * rgb) { *rgb = RGBFromHSV(*self); }
static void Lab_SetRGB(ColorLab * self, const ColorRGB * rgb) { *self = LabFromRGB(*rgb); }
static void Lab_GetRGB(ColorLab * self, ColorRGB * rgb) { *rgb = RGBFromLab(*self); }
static void CMYK_SetRGB(ColorCMYK * self, const ColorRGB * rgb) { *self = CMYKFromRGB(*rgb); }
static void CMYK_GetRGB(ColorCMYK * self, ColorRGB * rgb) { *rgb = RGBFromCMYK(*self); }

namespace {

// One spelling shared by ColorRGBClass and the three StructPropertyRef declarations below, so
// their type names cannot drift apart.
constexpr const char * rgbName = "zovra::gfx::ColorRGB";

struct ColorRGBClass : RuntimeClass<ColorRGBClass> {
  static constexpr ClassDeclaration declaration{rgbName, "", structClass, publicAccess};
  using Data = ColorRGB;
  static void Describe(ClassBuilder<ColorRGBClass> & c) {
    c.Member("r", "float", &ColorRGB::r);
    c.Member("g", "float", &ColorRGB::g);
    c.Member("b", "float", &ColorRGB::b);
  }
};
// Setting from Color gives alpha 1. Reading as Color drops the alpha, while reading as ColorAlpha
// keeps it.
struct ColorRGBAfClass : RuntimeClass<ColorRGBAfClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorRGBAf", "", structClass, publicAccess};
  using Data = ColorRGBAf;
  static inline PropertyRef<ColorAlpha, ColorRGBAf> colorAlpha{nullptr, "zovra::gfx::ColorAlpha"};
  static inline PropertyRef<Color, ColorRGBAf> color{nullptr, "zovra::gfx::Color"};
  static void Describe(ClassBuilder<ColorRGBAfClass> & c) {
    c.Member("r", "float", &ColorRGBAf::r);
    c.Member("g", "float", &ColorRGBAf::g);
    c.Member("b", "float", &ColorRGBAf::b);
    c.Member("a", "float", &ColorRGBAf::a);
    c.Property<RGBAf_SetColorAlpha, RGBAf_GetColorAlpha>(colorAlpha);
    c.Property<RGBAf_SetColor, RGBAf_GetColor>(color);
  }
};
struct ColorHSVClass : RuntimeClass<ColorHSVClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorHSV", "", structClass, publicAccess};
  using Data = ColorHSV;
  static inline StructPropertyRef<ColorRGB, ColorHSV> rgb{nullptr, rgbName};
  static void Describe(ClassBuilder<ColorHSVClass> & c) {
    c.Member("h", "zovra::sys::Degrees", &ColorHSV::h);
    c.Member("s", "float", &ColorHSV::s);
    c.Member("v", "float", &ColorHSV::v);
    c.Property<HSV_SetRGB, HSV_GetRGB>(rgb);
  }
};
struct ColorLabClass : RuntimeClass<ColorLabClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorLab", "", structClass, publicAccess};
  using Data = ColorLab;
  static inline StructPropertyRef<ColorRGB, ColorLab> rgb{nullptr, rgbName};
  static void Describe(ClassBuilder<ColorLabClass> & c) {
    c.Member("l", "float", &ColorLab::l);
    c.Member("a", "float", &ColorLab::a);
    c.Member("b", "float", &ColorLab::b);
    c.Property<Lab_SetRGB, Lab_GetRGB>(rgb);
  }
};
struct ColorCMYKClass : RuntimeClass<ColorCMYKClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorCMYK", "", structClass, publicAccess};
  using Data = ColorCMYK;
  static inline StructPropertyRef<ColorRGB, ColorCMYK> rgb{nullptr, rgbName};
  static void Describe(ClassBuilder<ColorCMYKClass> & c) {
    c.Member("c", "float", &ColorCMYK::c);
    c.Member("m", "float", &ColorCMYK::m);
    c.Member("y", "float", &ColorCMYK::y);
    c.Member("k", "float", &ColorCMYK::k);
    c.Property<CMYK_SetRGB, CMYK_GetRGB>(rgb);
  }
};

}  // namespace

// Each class is attempted even after a failure, because the call sits left of `&& ok`.
bool RegisterColorModelTypes(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<ColorRGBClass>(module) != nullptr;
  ok = RegisterRuntimeClass<ColorRGBAfClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ColorHSVClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ColorLabClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ColorCMYKClass>(module) != nullptr && ok;
  return ok;
}

}  // namespace zovra::gfx
