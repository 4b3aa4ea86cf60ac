/* How a colour shows in a form or a list: its swatch, and beside it its text. */
#include <cstring>

#include "graphics/colorNames.h"
#include "graphics/surface.h"
#include "object/types/dataTypes.h"

namespace zovra::gfx {

// The text is drawn at x + 24 in a width reduced by 24, leaving room for the swatch. Then come a
// white area from x - 4 to x + 20, the colour inside it with alpha forced to 255 so any high byte
// still draws opaque, and a black outline one pixel around the colour.
void Color_OnDisplay(Class * _class, const Color * color, Instance * surface, int x, int y, int width, void * fieldData,
                     Alignment alignment, uint) {
  if (!color || !surface) return;
  char text[zovra::sys::MAX_F_STRING];
  bool needClass = false;
  const char * shown = Color_OnGetString(_class, color, text, fieldData, &needClass);
  if (shown) Surface_WriteTextDots(surface, alignment, x + 24, y + 1, width - 24, shown, (int)strlen(shown));
  // 0xFFFFFFFF and 0xFF000000 are opaque white and opaque black in the ColorAlpha layout the
  // surface takes.
  Surface_SetBackground(surface, 0xFFFFFFFF);
  Surface_Area(surface, x - 4, y - 1, x + 20, y + 14);
  Surface_SetBackground(surface, OpaqueColor(*color));
  Surface_Area(surface, x, y + 1, x + 17, y + 12);
  Surface_SetForeground(surface, 0xFF000000);
  Surface_Rectangle(surface, x - 1, y, x + 18, y + 13);
}

// A swatch only, inset 4 pixels from the top and shorter than Color_OnDisplay's. The width, field
// data and alignment are ignored.
void ColorValue_OnDisplay(Class *, const Color * color, Instance * surface, int x, int y, int, void *, Alignment,
                          uint) {
  if (!color || !surface) return;
  Surface_SetBackground(surface, OpaqueColor(*color));
  Surface_Area(surface, x, y + 4, x + 19, y + 11);
  Surface_SetForeground(surface, 0xFF000000);
  Surface_Rectangle(surface, x - 1, y + 3, x + 20, y + 12);
}

}  // namespace zovra::gfx
