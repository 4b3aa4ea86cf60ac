/* Cursor: a mouse pointer picture, and SystemCursor, the nine the system draws.
 *
 * The application keeps one Cursor per SystemCursor value (GuiApplication's systemCursors); a
 * window names the cursor shown over it. A cursor with a bitmap of its own would be drawn by the
 * toolkit in full-screen mode, but none is ever loaded: every cursor of the system is a system
 * cursor, shown by the interface driver's SetMouseCursor.
 */
#pragma once

#include "object/form/runtime.h"

namespace zovra::gui {

/* ORDER SystemCursor: the registered values; the application's systemCursors index. */
#define ZOVRA_SYSTEM_CURSORS(X) \
  X(arrow, 0)                   \
  X(iBeam, 1)                   \
  X(cross, 2)                   \
  X(moving, 3)                  \
  X(sizeNESW, 4)                \
  X(sizeNS, 5)                  \
  X(sizeNWSE, 6)                \
  X(sizeWE, 7)                  \
  X(hand, 8)
enum class SystemCursor : int32_t { ZOVRA_SYSTEM_CURSORS(ZOVRA_ENUMERATOR) };
constexpr int systemCursorCount = 9;

struct SystemCursorClass : RuntimeClass<SystemCursorClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::SystemCursor", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_SYSTEM_CURSORS(ZOVRA_ENUM_ENTRY)};
};

struct Cursor : RuntimeClass<Cursor> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Cursor", "", normalClass, publicAccess};
  struct Data {
    Instance * prev; /* links in a cursor list (the application's customCursors) */
    Instance * next;
    Instance * bitmap;         /* a drawn cursor's Bitmap, owned; null for a system cursor */
    SystemCursor systemCursor; /* what the driver shows */
  };
  static inline PropertyRef<SystemCursor> systemCursor{"systemCursor", "zovra::gui::SystemCursor"};
  /* Would load a drawn cursor; no cursor is ever drawn by the toolkit, so it answers false. */
  static bool Load(Instance * self, const char * name, int hotSpotX, int hotSpotY, byte * paletteShades);

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Cursor> & c);
};

/* Registers SystemCursor and Cursor into `module`. */
bool RegisterCursorModule(Module * module);

}  // namespace zovra::gui
