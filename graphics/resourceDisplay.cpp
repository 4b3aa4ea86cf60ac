/* How a bitmap resource shows in a form or a list: its file name, and beside it a thumbnail of
 * the loaded bitmap filtered into 18 x 12 pixels inside a framed white square, centred vertically
 * in the surface's clip box.
 */
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "graphics/surface.h"

namespace zovra::gfx {

void BitmapResource_OnDisplay(Class *, Instance * resource, Instance * surface, int x, int y, int width, void *,
                              Alignment alignment, uint) {
  if (!resource || !surface) return;
  const BitmapResource::Data * r = BitmapResource::Of(resource);
  const char * shown = r->fileName ? r->fileName : "(none)";
  Surface_WriteTextDots(surface, alignment, x + 24, y + 1, width - 24, shown, (int)strlen(shown));

  const Box box = Surface::Of(surface)->box;
  const int top = y + (int)(((int64)box.bottom - box.top + 1 - 16) / 2) - 1;
  Surface_SetBackground(surface, 0xFFFFFFFF);
  Surface_Area(surface, x - 4, top, x + 20, top + 15);
  if (r->bitmap) {
    const BitmapData * b = Bitmap::Of(r->bitmap);
    Surface_Filter(surface, r->bitmap, x, top + 2, 0, 0, 18, 12, b->width, b->height);
  }
  Surface_SetForeground(surface, 0xFF000000);
  Surface_Rectangle(surface, x - 1, top + 1, x + 18, top + 14);
}

}  // namespace zovra::gfx
