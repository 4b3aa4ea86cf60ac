/* JPEG files through libjpeg (6b API): read into pixelFormat888 (alpha 255), written from
 * pixelFormat888 as baseline JPEG at quality 100.
 */
#pragma once

#include "graphics/bitmapFormat.h"

namespace zovra::gfx {

struct JPGFormat : RuntimeClass<JPGFormat> {
  static constexpr ClassDeclaration declaration{"zovra::gfx::bitmaps::JPGFormat", "zovra::gfx::BitmapFormat",
                                                normalClass, publicAccess};
  struct Data {};
  static void Describe(ClassBuilder<JPGFormat> & c);
};

bool RegisterJPGFormatModule(Module * module);

}  // namespace zovra::gfx
