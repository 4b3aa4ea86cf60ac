/* Pixel formats, screen resolutions, the default palette and the colour matcher.
 *
 * A picture's PixelFormat says how many bytes each pixel takes and what they hold; the depth
 * tables below are indexed by it. The default palette is the one constant 256-entry table that
 * every 8-bit bitmap without a palette of its own points at; it is never released.
 */
#pragma once

#include "graphics/color.h"
#include "object/form/runtime.h"

namespace zovra::gfx {

/* ORDER PixelFormat: the registered values, the depth tables and the conversion table's rows and
   columns (graphics/convertKernels.cpp) follow it. */
enum class PixelFormat : int32_t {
  pixelFormat4 = 0,     /* one palette index per byte */
  pixelFormat8 = 1,     /* palette index */
  pixelFormat444 = 2,   /* Color444 */
  pixelFormat555 = 3,   /* Color555 */
  pixelFormat565 = 4,   /* Color565 */
  pixelFormat888 = 5,   /* ColorAlpha */
  pixelFormatAlpha = 6, /* one coverage byte */
  pixelFormatText = 7,  /* one character cell */
  pixelFormatRGBA = 8,  /* ColorRGBA */
};
constexpr int pixelFormatCount = 9;

struct PixelFormatClass : RuntimeClass<PixelFormatClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::PixelFormat", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {{"pixelFormat4", 0},     {"pixelFormat8", 1},    {"pixelFormat444", 2},
                                         {"pixelFormat555", 3},   {"pixelFormat565", 4},  {"pixelFormat888", 5},
                                         {"pixelFormatAlpha", 6}, {"pixelFormatText", 7}, {"pixelFormatRGBA", 8}};
};

/* ORDER Resolution: res768x480 comes last, after res1600x1200. */
enum class Resolution : int32_t {
  resText80x25,
  res320x200,
  res320x240,
  res320x400,
  res360x480,
  res400x256,
  res400x300,
  res512x256,
  res512x384,
  res640x200,
  res640x350,
  res640x400,
  res640x480,
  res720x348,
  res800x600,
  res856x480,
  res960x720,
  res1024x768,
  res1152x864,
  res1280x1024,
  res1600x1200,
  res768x480
};

struct ResolutionClass : RuntimeClass<ResolutionClass> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::Resolution", "int", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {
      {"resText80x25", 0},  {"res320x200", 1},  {"res320x240", 2},   {"res320x400", 3},   {"res360x480", 4},
      {"res400x256", 5},    {"res400x300", 6},  {"res512x256", 7},   {"res512x384", 8},   {"res640x200", 9},
      {"res640x350", 10},   {"res640x400", 11}, {"res640x480", 12},  {"res720x348", 13},  {"res800x600", 14},
      {"res856x480", 15},   {"res960x720", 16}, {"res1024x768", 17}, {"res1152x864", 18}, {"res1280x1024", 19},
      {"res1600x1200", 20}, {"res768x480", 21}};
};

/* Bits per pixel; 0 for a value outside the enumeration. */
int GetDepthBits(PixelFormat format);
/* log2 of the bytes a pixel occupies in a picture; 0 for a value outside the enumeration. */
byte GetColorDepthShifts(PixelFormat format);
/* The resolution's size (columns and rows for the text mode); 0 outside the enumeration. */
int GetResolutionWidth(Resolution resolution);
int GetResolutionHeight(Resolution resolution);

/* The shared default palette, 256 opaque entries; never released. */
ColorAlpha * GetDefaultPalette();
constexpr int paletteEntries = 256;
constexpr uint paletteBytes = paletteEntries * sizeof(ColorAlpha);

/* The index from `start` to `end` (inclusive) whose colour is nearest to `rgb` by the sum of the
   channel differences; the later index wins a tie, index 0 is taken only for black, and an empty
   range or a null palette answers 0. */
int BestColorMatch(const ColorAlpha * palette, int start, int end, Color rgb);

/* Registers PixelFormat, Resolution and the functions above. */
bool RegisterPixelFormatTypes(Module * module);

}  // namespace zovra::gfx
