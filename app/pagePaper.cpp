/* Pages laid on white paper (see pagePaper.h). */
#include "app/pagePaper.h"

#include "graphics/bitmap.h"

namespace zovra::app {

using zovra::gfx::Bitmap;
using zovra::gfx::PixelFormat;

// Each channel is blended toward 255 by the missing alpha, and the +127 rounds to nearest. For
// 0x80FF0000 (alpha 128), red gives (255*128 + 255*127 + 127) / 255 = 255 and green gives (0 +
// 32385 + 127) / 255 = 127, so the result is 0xFFFF7F7F.
uint32 OnWhite(uint32 pixel) {
  const uint32 alpha = pixel >> 24;
  if (alpha == 0xFF) return pixel;
  uint32 result = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32 channel = (pixel >> shift) & 0xFF;
    result |= ((channel * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

bool Opaque(Instance * page) {
  const auto * b = Bitmap::Of(page);
  if (b->pixelFormat != PixelFormat::pixelFormat888) return false;
  // A page with no picture has no pixel to be transparent.
  if (!b->picture) return true;
  const auto * pixels = reinterpret_cast<const uint32 *>(b->picture);
  for (int y = 0; y < b->height; y++) {
    // The stride counts pixels, and the pixels past `width` are never tested.
    const uint32 * row = pixels + (size_t)y * b->stride;
    for (int x = 0; x < b->width; x++)
      if (row[x] >> 24 != 0xFF) return false;
  }
  return true;
}

bool LayOnPaper(Instance * page) {
  if (!page) return false;
  if (Bitmap::Of(page)->pixelFormat != PixelFormat::pixelFormat888 &&
      !zovra::gfx::Bitmap_Convert(page, nullptr, PixelFormat::pixelFormat888, nullptr))
    return false;
  const auto * b = Bitmap::Of(page);
  // A converted page without a picture has nothing to lay.
  if (!b->picture) return true;
  auto * pixels = reinterpret_cast<uint32 *>(b->picture);
  for (int y = 0; y < b->height; y++) {
    uint32 * row = pixels + (size_t)y * b->stride;
    for (int x = 0; x < b->width; x++) row[x] = OnWhite(row[x]);
  }
  return true;
}

}  // namespace zovra::app
