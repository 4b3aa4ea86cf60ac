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

/* The most scans a JPEG file may have; one with more is refused as not a picture. Each scan walks
   every block of its components, so thousands of tiny scans over a large frame would hold a load
   for minutes. Encoders write about a dozen; one that sent each of the 64 coefficients of each of
   4 components in a scan of its own, the DC in two steps of approximation, would write 260. At
   this bound the walks of a 25-megapixel frame take a few seconds at most. */
constexpr int maxJPEGScans = 500;

bool RegisterJPGFormatModule(Module * module);

}  // namespace zovra::gfx
