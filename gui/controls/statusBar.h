/* StatusBar: the strip along the bottom of a window that has `hasStatusBar`, made by the window
 * core as a non-client child. It shows the window's caption on the left and a row of fixed-width
 * StatusFields packed from the right edge, the first field rightmost, each with its own text and
 * colour. It is at least 18 pixels high.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::controls {

/* One field of a status bar: a text centred in `width` pixels. */
struct StatusField : RuntimeClass<StatusField> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::StatusField", "", normalClass, publicAccess};
  struct Data {
    Instance *prev, *next; /* links of the bar's `fields` */
    char * text;           /* owned copy, or null */
    int width;             /* pixels */
    uint32 color;          /* Color; the bar's foreground until `colorSet` */
    Instance * statusBar;  /* the bar listing the field; not counted */
    bool32 colorSet;
  };

  /* ORDER StatusField properties: all set-only. */
  static inline PropertyRef<Instance *> statusBar{"statusBar", "zovra::gui::controls::StatusBar"};
  static inline PropertyRef<uint32> color{"color", "zovra::gfx::Color"};
  static inline PropertyRef<const char *> text{"text", "char *"};
  static inline PropertyRef<int> width{"width", "int"};

  /* The text becomes the printf result of `format` (at most 1024 characters); null clears it. */
  static void SetTextf(Instance * self, const char * format, ...) __attribute__((format(printf, 2, 3)));

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StatusField> & c);
};

struct StatusBar : RuntimeClass<StatusBar> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::StatusBar", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    char * captionText;         /* borrowed from the window's caption */
    zovra::sys::OldList fields; /* StatusFields, one reference each */
    int totalWidth;             /* the fields' widths and gaps */
  };

  /* Appends the field (the bar takes one reference); nothing for null. */
  static void AddField(Instance * self, Instance * field);
  /* Removes every field. */
  static void Clear(Instance * self);
  /* Unlinks the field and releases the bar's reference; nothing for null or another bar's field. */
  static void RemoveField(Instance * self, Instance * field);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<StatusBar> & c);
};

bool RegisterStatusBarModule(Module * module);

}  // namespace zovra::gui::controls
