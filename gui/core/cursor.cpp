/* Cursor's registration: its record, the set-only systemCursor, and the comparison that only
   tells a cursor from none. */
#include "gui/core/cursor.h"

#include "object/registry/registry.h"

namespace zovra::gui {

static void Cursor_SetSystemCursor(Instance * self, SystemCursor value) { Cursor::Of(self)->systemCursor = value; }

/* Any two cursors are equal, and so are two nulls: a window's cursor property only tells whether
   a cursor is set. */
static int Cursor_OnCompare(Class *, Instance * a, Instance * b) { return (a == nullptr) == (b == nullptr) ? 0 : 1; }

bool Cursor::Load(Instance *, const char *, int, int, byte *) { return false; }

void Cursor::Destruct(Instance * self) {
  Data * c = Of(self);
  if (c->bitmap) zovra::com::eInstance_DecRef(c->bitmap);
  c->bitmap = nullptr;
}

void Cursor::Describe(ClassBuilder<Cursor> & c) {
  c.Member("prev", "zovra::gui::Cursor", &Data::prev);
  c.Member("next", "zovra::gui::Cursor", &Data::next);
  c.Member("bitmap", "zovra::gfx::Bitmap", &Data::bitmap);
  c.Member("systemCursor", "zovra::gui::SystemCursor", &Data::systemCursor);
  c.OnCompare(Cursor_OnCompare);
  c.Method("bool Load(char * name, int hotSpotX, int hotSpotY, byte * paletteShades)", Load);
  c.Property<Cursor_SetSystemCursor, nullptr>(systemCursor);
}

bool RegisterCursorModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<SystemCursorClass, Cursor>(module);
}

}  // namespace zovra::gui
