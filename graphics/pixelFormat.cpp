/* Depth tables, resolutions, the default palette and BestColorMatch. */
#include "graphics/pixelFormat.h"

#include "object/registry/registry.h"

namespace zovra::gfx {

/* ORDER PixelFormat */
static const int depthBits[pixelFormatCount] = {4, 8, 12, 15, 16, 32, 8, 16, 32};
// Each entry is log2 of the pixel's size in bytes, listed in PixelFormat order. Formats of 8 bits
// or fewer use byte pixels, so 4-bit pixels take a whole byte each.
static const byte depthShifts[pixelFormatCount] = {0, 0, 1, 1, 1, 2, 0, 1, 2};

/* ORDER Resolution */
static const int resolutions[][2] = {{80, 25},    {320, 200},   {320, 240},   {320, 400}, {360, 480}, {400, 256},
                                     {400, 300},  {512, 256},   {512, 384},   {640, 200}, {640, 350}, {640, 400},
                                     {640, 480},  {720, 348},   {800, 600},   {856, 480}, {960, 720}, {1024, 768},
                                     {1152, 864}, {1280, 1024}, {1600, 1200}, {768, 480}};
// The count comes from the table itself, so adding a resolution updates the range checks.
constexpr int resolutionCount = (int)(sizeof resolutions / sizeof resolutions[0]);

// The lookup functions below answer 0 for anything outside PixelFormat instead of reading past the
// tables.
static bool ValidFormat(PixelFormat format) { return (int)format >= 0 && (int)format < pixelFormatCount; }

int GetDepthBits(PixelFormat format) { return ValidFormat(format) ? depthBits[(int)format] : 0; }
byte GetColorDepthShifts(PixelFormat format) { return ValidFormat(format) ? depthShifts[(int)format] : 0; }

// A resolution outside the table has width and height 0.
int GetResolutionWidth(Resolution resolution) {
  const int r = (int)resolution;
  return r >= 0 && r < resolutionCount ? resolutions[r][0] : 0;
}
int GetResolutionHeight(Resolution resolution) {
  const int r = (int)resolution;
  return r >= 0 && r < resolutionCount ? resolutions[r][1] : 0;
}

/* Built once from its rules: the 16 text-mode colours (entry 7 is 0xABABAB on purpose), the
   6 x 6 x 6 cube, 16 greys and eight more greys. */
struct DefaultPalette {
  ColorAlpha entries[paletteEntries];
  // The 256 entries are the 16 text colours at 0..15, the cube at 16..231 with index 16 + 36r + 6g
  // + b, greys at 232..247, and the last eight at 248..255.
  DefaultPalette() {
    static const Color first[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAAAA00, 0xABABAB,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    static const Color last[8] = {0x080808, 0x101010, 0x585858, 0x606060, 0xA8A8A8, 0xB0B0B0, 0xF8F8F8, 0xFFFFFF};
    for (int i = 0; i < 16; i++) entries[i] = OpaqueColor(first[i]);
    // Each cube channel steps by 0x33 from 0 to 0xFF, so (r, g, b) = (5, 0, 0) becomes entry 196,
    // which holds 0xFF0000.
    for (int r = 0; r < 6; r++)
      for (int g = 0; g < 6; g++)
        for (int b = 0; b < 6; b++)
          entries[16 + 36 * r + 6 * g + b] = OpaqueColor(MakeColor(0x33 * r, 0x33 * g, 0x33 * b));
    // The greys step by 0x10 per channel from black, so entry 240 is 0x808080.
    for (int i = 232; i < 248; i++) entries[i] = OpaqueColor(0x101010u * (uint)(i - 232));
    for (int i = 0; i < 8; i++) entries[248 + i] = OpaqueColor(last[i]);
  }
};

ColorAlpha * GetDefaultPalette() {
  // A function-local static builds the palette on the first call. Every caller gets the same
  // entries, so any writes through the pointer are seen by all of them.
  static DefaultPalette palette;
  return palette.entries;
}

static int Difference(int a, int b) { return a > b ? a - b : b - a; }

// The distance is the sum of the three channel differences. A null palette gives index 0.
int BestColorMatch(const ColorAlpha * palette, int start, int end, Color rgb) {
  if (!palette) return 0;
  rgb &= 0xFFFFFF;
  int best = 0;
  int bestDistance = 0x7FFFFFFF;
  /* The palette has 256 entries: a range reaching past them is cut, not read beyond. */
  if (start < 0) start = 0;
  if (end > paletteEntries - 1) end = paletteEntries - 1;
  for (int i = start; i <= end; i++) {
    // Entry 0 only answers for exact black. Every other colour skips it, even when it would be
    // nearest.
    if (i == 0 && rgb != 0) continue;
    const Color c = ColorOf(palette[i]);
    const int distance =
        Difference(RedOf(c), RedOf(rgb)) + Difference(GreenOf(c), GreenOf(rgb)) + Difference(BlueOf(c), BlueOf(rgb));
    // `<=` makes a tie go to the later index. For 0x808080 over the full range, entry 240 is an
    // exact match, so 240 is returned.
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

/* ORDER the functions of the display module's colour part. */
static const struct {
  const char * name;
  const char * prototype;
  void * function;
} functions[] = {
    {"zovra::gfx::GetResolutionWidth", "int zovra::gfx::GetResolutionWidth(zovra::gfx::Resolution resolution)",
     zovra::com::AsEntry(GetResolutionWidth)},
    {"zovra::gfx::GetResolutionHeight", "int zovra::gfx::GetResolutionHeight(zovra::gfx::Resolution resolution)",
     zovra::com::AsEntry(GetResolutionHeight)},
    {"zovra::gfx::GetDepthBits", "int zovra::gfx::GetDepthBits(zovra::gfx::PixelFormat colorDepth)",
     zovra::com::AsEntry(GetDepthBits)},
    {"zovra::gfx::GetColorDepthShifts", "byte zovra::gfx::GetColorDepthShifts(zovra::gfx::PixelFormat format)",
     zovra::com::AsEntry(GetColorDepthShifts)},
    {"zovra::gfx::GetDefaultPalette", "zovra::gfx::ColorAlpha * zovra::gfx::GetDefaultPalette(void)",
     zovra::com::AsEntry(GetDefaultPalette)},
    {"zovra::gfx::BestColorMatch",
     "int zovra::gfx::BestColorMatch(zovra::gfx::ColorAlpha * palette, int start, int end, zovra::gfx::Color rgb)",
     zovra::com::AsEntry(BestColorMatch)},
};

bool RegisterPixelFormatTypes(Module * module) {
  // Every registration is tried even after one fails, because `ok` is combined after the call. The
  // result is false if any of them failed.
  bool ok = zovra::com::RegisterRuntimeClass<PixelFormatClass>(module) != nullptr;
  ok = zovra::com::RegisterRuntimeClass<ResolutionClass>(module) != nullptr && ok;
  for (const auto & f : functions)
    ok = zovra::com::PublishFunction(f.name, f.prototype, f.function, module, publicAccess) && ok;
  return ok;
}

}  // namespace zovra::gfx
