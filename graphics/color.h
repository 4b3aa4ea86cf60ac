/* The packed colour layouts: Color, ColorAlpha, ColorRGBA, Color565, Color555 and Color444.
 *
 * Every picture of the system stores its pixels in one of these (graphics/pixelFormat.h says
 * which format uses which). They are plain integers here, with inline conversions that the
 * conversion kernels and the image formats use directly, and run-time bit classes with
 * conversion properties so that the registry converts them on assignment. The 16-bit layouts
 * truncate the channels on the way down and shift them back without filling the low bits on the
 * way up (31 in a 5-bit channel gives 0xF8), so a round trip loses the low bits.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gfx {

typedef uint Color;      /* red bits 16-23, green 8-15, blue 0-7 */
typedef uint ColorAlpha; /* a Color in bits 0-23, alpha in 24-31: memory order blue, green, red, alpha */
typedef uint ColorRGBA;  /* red bits 0-7, green 8-15, blue 16-23, alpha 24-31: memory order r, g, b, a */
typedef uint16 Color565; /* red 5 bits at 11, green 6 at 5, blue 5 at 0 */
typedef uint16 Color555; /* red 5 bits at 10, green 5 at 5, blue 5 at 0; bit 15 unused */
typedef uint16 Color444; /* red 4 bits at 8, green 4 at 4, blue 4 at 0; bits 12-15 unused */

constexpr byte RedOf(Color c) { return (byte)(c >> 16); }
constexpr byte GreenOf(Color c) { return (byte)(c >> 8); }
constexpr byte BlueOf(Color c) { return (byte)c; }
constexpr byte AlphaOf(ColorAlpha c) { return (byte)(c >> 24); }
constexpr Color MakeColor(uint r, uint g, uint b) { return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF); }

/* ColorAlpha and Color: the alpha is dropped, or set to 255. */
constexpr Color ColorOf(ColorAlpha c) { return c & 0xFFFFFF; }
constexpr ColorAlpha OpaqueColor(Color c) { return 0xFF000000u | (c & 0xFFFFFF); }

/* ColorRGBA and ColorAlpha are the same four bytes with red and blue exchanged, both ways. */
constexpr uint SwapRedBlue(uint c) { return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF); }

constexpr Color565 To565(Color c) {
  return (Color565)(((RedOf(c) >> 3) << 11) | ((GreenOf(c) >> 2) << 5) | (BlueOf(c) >> 3));
}
constexpr Color From565(Color565 c) { return MakeColor(((c >> 11) & 31) << 3, ((c >> 5) & 63) << 2, (c & 31) << 3); }
constexpr Color555 To555(Color c) {
  return (Color555)(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3));
}
constexpr Color From555(Color555 c) { return MakeColor(((c >> 10) & 31) << 3, ((c >> 5) & 31) << 3, (c & 31) << 3); }
constexpr Color444 To444(Color c) {
  return (Color444)(((RedOf(c) >> 4) << 8) | ((GreenOf(c) >> 4) << 4) | (BlueOf(c) >> 4));
}
constexpr Color From444(Color444 c) { return MakeColor(((c >> 8) & 15) << 4, ((c >> 4) & 15) << 4, (c & 15) << 4); }

/* ---- The run-time bit classes ---- */

struct ColorClass : RuntimeClass<ColorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Color", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"r", "byte", 8, 16}, {"g", "byte", 8, 8}, {"b", "byte", 8, 0}};
  static void Describe(ClassBuilder<ColorClass> & c); /* text form, conversion with ColorRGB */
};
struct ColorAlphaClass : RuntimeClass<ColorAlphaClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorAlpha", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"color", "zovra::gfx::Color", 24, 0}, {"a", "byte", 8, 24}};
  static void Describe(ClassBuilder<ColorAlphaClass> & c);
};
struct ColorRGBAClass : RuntimeClass<ColorRGBAClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::ColorRGBA", "uint", bitClass, publicAccess};
  static constexpr BitField bits[] = {
      {"r", "byte", 8, 0}, {"g", "byte", 8, 8}, {"b", "byte", 8, 16}, {"a", "byte", 8, 24}};
  static void Describe(ClassBuilder<ColorRGBAClass> & c);
};
struct Color565Class : RuntimeClass<Color565Class> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Color565", "uint16", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"r", "byte", 5, 11}, {"g", "byte", 6, 5}, {"b", "byte", 5, 0}};
  static void Describe(ClassBuilder<Color565Class> & c);
};
struct Color555Class : RuntimeClass<Color555Class> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Color555", "uint16", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"r", "byte", 5, 10}, {"g", "byte", 5, 5}, {"b", "byte", 5, 0}};
  static void Describe(ClassBuilder<Color555Class> & c);
};
struct Color444Class : RuntimeClass<Color444Class> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Color444", "uint16", bitClass, publicAccess};
  static constexpr BitField bits[] = {{"r", "byte", 4, 8}, {"g", "byte", 4, 4}, {"b", "byte", 4, 0}};
  static void Describe(ClassBuilder<Color444Class> & c);
};

/* Registers the colour family into `module`: the six packed layouts, the float triples and colour
   models (graphics/colorModels.h) and the named colours (graphics/colorNames.h), each with its
   conversions. The form editor joins with the controls. */
bool RegisterColorModule(Module * module);

}  // namespace zovra::gfx
