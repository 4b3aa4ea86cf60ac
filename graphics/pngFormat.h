/* PNG files through libpng: read into pixelFormatRGBA, written as 8-bit RGBA (colour type 6),
 * not interlaced.
 */
#pragma once

#include "graphics/bitmapFormat.h"

namespace zovra::gfx {

struct PNGFormat : RuntimeClass<PNGFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::bitmaps::PNGFormat", "zovra::gfx::BitmapFormat",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<PNGFormat> & c);
};

bool RegisterPNGFormatModule(Module * module);

}  // namespace zovra::gfx
