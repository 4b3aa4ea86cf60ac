/* Pages laid on paper: a picture with transparent parts (a PNG with alpha) becomes the page it
 * would be printed as, its see-through pixels over white. The graphics conversions change the
 * pixel format only and keep what lies under alpha 0; a page is made opaque here, once, when it
 * is loaded and again before it is queued, so the preview and what is sent are the same.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::app {

/* One 0xAARRGGBB pixel over white, opaque: each channel c * a / 255 + 255 - a, rounded. */
uint32 OnWhite(uint32 pixel);
/* Whether every pixel of the pixelFormat888 `page` is opaque. */
bool Opaque(Instance * page);
/* Converts `page` to pixelFormat888 in place and lays every pixel on white (alpha 0xFF after);
   false when it cannot be converted (the page is then as it was). */
bool LayOnPaper(Instance * page);

}  // namespace zovra::app
