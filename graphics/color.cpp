/* The packed colour layouts as run-time bit classes, each with the conversions to its neighbour
 * (graphics/color.h has the arithmetic). The registry calls a conversion with the value alone:
 * `from` makes this class's value of the other type's, `to` gives the other type's value.
 */
#include "graphics/color.h"

#include "graphics/colorModels.h"
#include "graphics/colorNames.h"

namespace zovra::gfx {

// Making a ColorAlpha from a Color always sets alpha to 255, and going back masks it off, so a
// round trip that starts from a ColorAlpha loses its alpha: 0x80123456 comes back as 0xFF123456.
static ColorAlpha ColorAlpha_FromColor(Color c) { return OpaqueColor(c); }
static Color ColorAlpha_ToColor(ColorAlpha c) { return ColorOf(c); }
// SwapRedBlue is its own inverse, so the same call serves both directions, with green and alpha
// left in place: ColorAlpha 0xFF112233 becomes ColorRGBA 0xFF332211.
static ColorRGBA ColorRGBA_FromColorAlpha(ColorAlpha c) { return SwapRedBlue(c); }
static ColorAlpha ColorRGBA_ToColorAlpha(ColorRGBA c) { return SwapRedBlue(c); }
// The alpha is set before the swap and the swap is undone before the mask, so Color 0x112233 gives
// ColorRGBA 0xFF332211 and that gives 0x112233 again.
static ColorRGBA ColorRGBA_FromColor(Color c) { return SwapRedBlue(OpaqueColor(c)); }
static Color ColorRGBA_ToColor(ColorRGBA c) { return ColorOf(SwapRedBlue(c)); }
// These truncate going down and shift back without filling the low bits, so white 0xFFFFFF becomes
// 565 value 0xFFFF and returns as 0xF8FCF8.
static Color565 Color565_FromColor(Color c) { return To565(c); }
static Color Color565_ToColor(Color565 c) { return From565(c); }
static Color555 Color555_FromColor(Color c) { return To555(c); }
static Color Color555_ToColor(Color555 c) { return From555(c); }
static Color444 Color444_FromColor(Color c) { return To444(c); }
static Color Color444_ToColor(Color444 c) { return From444(c); }

// Color's only link to the float models: HSV, Lab and CMYK convert only through ColorRGB, so this
// property is their path to and from the packed Color.
static void Color_SetRGB(Color * self, const ColorRGB * rgb) { *self = ColorFromRGB(*rgb); }
static void Color_GetRGB(Color * self, ColorRGB * rgb) { *rgb = RGBFromColor(*self); }
// The type is named by string, so it must match the name ColorRGBClass declares in
// colorModels.cpp.
static StructPropertyRef<ColorRGB, Color> colorRGB{nullptr, "zovra::gfx::ColorRGB"};

// The text form and the swatch come from colorNames.cpp and colorDisplay.cpp, which call back into
// each other: the display shows Color_OnGetString's text.
void ColorClass::Describe(ClassBuilder<ColorClass> & c) {
  c.Property<Color_SetRGB, Color_GetRGB>(colorRGB);
  c.OnGetString(Color_OnGetString);
  c.OnGetDataFromString(Color_OnGetDataFromString);
  c.OnDisplay(Color_OnDisplay);
}

void ColorAlphaClass::Describe(ClassBuilder<ColorAlphaClass> & c) {
  c.Conversion("zovra::gfx::Color", ColorAlpha_FromColor, ColorAlpha_ToColor);
}
// ColorRGBA converts directly to Color as well as to ColorAlpha, so reaching Color needs no hop
// through ColorAlpha.
void ColorRGBAClass::Describe(ClassBuilder<ColorRGBAClass> & c) {
  c.Conversion("zovra::gfx::ColorAlpha", ColorRGBA_FromColorAlpha, ColorRGBA_ToColorAlpha);
  c.Conversion("zovra::gfx::Color", ColorRGBA_FromColor, ColorRGBA_ToColor);
}
void Color565Class::Describe(ClassBuilder<Color565Class> & c) {
  c.Conversion("zovra::gfx::Color", Color565_FromColor, Color565_ToColor);
}
void Color555Class::Describe(ClassBuilder<Color555Class> & c) {
  c.Conversion("zovra::gfx::Color", Color555_FromColor, Color555_ToColor);
}
void Color444Class::Describe(ClassBuilder<Color444Class> & c) {
  c.Conversion("zovra::gfx::Color", Color444_FromColor, Color444_ToColor);
}

// The registration call sits on the left of each `&& ok`, so every class is attempted even after
// an earlier one fails; the result is true only if all of them succeed.
bool RegisterColorModule(Module * module) {
  using zovra::com::RegisterRuntimeClass;
  bool ok = RegisterRuntimeClass<ColorClass>(module) != nullptr;
  ok = RegisterRuntimeClass<ColorAlphaClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<ColorRGBAClass>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<Color565Class>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<Color555Class>(module) != nullptr && ok;
  ok = RegisterRuntimeClass<Color444Class>(module) != nullptr && ok;
  // The float models and named colours register after the packed layouts, through their own
  // modules.
  ok = RegisterColorModelTypes(module) && ok;
  return RegisterColorNames(module) && ok;
}

}  // namespace zovra::gfx
