/* The GUI's defaults of the three standard methods that show and edit a value of any type: a value
 * is drawn as its text, edited in an edit box and saved by parsing the edited text. They are given
 * to the root type, so every type that has no hook of its own inherits them; types with their own
 * (colours, pictures) keep theirs.
 */
#pragma once

#include "graphics/surface.h"
#include "gui/core/window.h"

namespace zovra::gui::controls {

/* The display flags lists, drop boxes and data boxes hand to a type's OnDisplay. */
#define ZOVRA_DATA_DISPLAY_FLAGS(X) \
  X(selected, "bool", 1, 0)         \
  X(fullRow, "bool", 1, 1)          \
  X(current, "bool", 1, 2)          \
  X(active, "bool", 1, 3)           \
  X(dropBox, "bool", 1, 4)          \
  X(header, "bool", 1, 5)           \
  X(firstField, "bool", 1, 6)

struct DataDisplayFlags : RuntimeClass<DataDisplayFlags> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::DataDisplayFlags", "", bitClass, publicAccess};
  ZOVRA_DATA_DISPLAY_FLAGS(ZOVRA_BIT_FIELD)
  static constexpr BitField bits[] = {ZOVRA_DATA_DISPLAY_FLAGS(ZOVRA_BIT_FIELD_NAME)};
};

/* The bytes of a text form the editor starts from (its buffer holds one more, the NUL). */
constexpr int editTextLimit = 1024;

/* The private class the module registers first; nothing uses it. */
struct Enumeration : RuntimeClass<Enumeration> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Enumeration", "", noHeadClass, privateAccess};
  struct Data {
    byte reserved[24];
  };
  static void Describe(ClassBuilder<Enumeration> &) {}
};

/* The defaults (class, value as the type methods take it, ...). */
void Default_OnDisplay(Class * _class, void * data, Instance * surface, int x, int y, int width, void * fieldData,
                       zovra::gfx::Alignment alignment, uint displayFlags);
Instance * Default_OnEdit(Class * _class, void * data, Instance * dataBox, Instance * obsolete, int x, int y, int w,
                          int h, void * userData);
bool Default_OnSaveEdit(Class * _class, void * data, Instance * window, void * object);

/* The editor of an enumeration value: none yet, so a data box of an enumeration destroys itself. */
Instance * Enum_OnEdit(Class * _class, int * data, Instance * window, Instance * master, int x, int y, int w, int h,
                       void * userData);

/* Calls of a type's hooks through its own table; an empty slot draws nothing, makes no editor and
   saves nothing. */
void CallOnDisplay(Class * _class, void * data, Instance * surface, int x, int y, int width, void * fieldData,
                   zovra::gfx::Alignment alignment, uint displayFlags);
Instance * CallOnEdit(Class * _class, void * data, Instance * dataBox, Instance * obsolete, int x, int y, int w, int h,
                      void * userData);
bool CallOnSaveEdit(Class * _class, void * data, Instance * window, void * object);

/* Whether `_class`'s slot holds the root's default (the type draws or edits as text). */
bool UsesDefaultOnDisplay(Class * _class);
bool UsesDefaultOnEdit(Class * _class);

bool RegisterGuiTypeHooksModule(Module * module);
void UnregisterGuiTypeHooksModule();

}  // namespace zovra::gui::controls
