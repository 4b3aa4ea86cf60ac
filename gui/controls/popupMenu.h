/* PopupMenu: the window that shows a Menu, as a window's menu bar (`isMenuBar`) or as a pop-up.
 *
 * Built so far: the record, `menu` held by reference, `isMenuBar`, and `focus`, which stays false
 * until the bar is given its keys. Measuring, drawing, keys, the mouse and the chain of open
 * pop-ups are not built yet.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::controls {

struct PopupMenu : RuntimeClass<PopupMenu> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::PopupMenu", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    bool32 isMenuBar;
    int totalWidth;
    int rowHeight;
    int totalHeight;
    Instance * menu; /* one reference held */
    void * selected; /* the highlighted ItemPtr, or null */
    bool32 pressed;
    bool32 altDown;
    bool32 focus; /* the menu bar has the keyboard */
    double closeTime;
    Instance * boldFont;                             /* owned */
    Instance *arrow, *arrowSelected, *arrowDisabled; /* owned */
  };

  /* ORDER PopupMenu properties */
  static inline PropertyRef<Instance *> menu{"menu", "zovra::gui::controls::Menu"};
  static inline PropertyRef<bool> isMenuBar{"isMenuBar", "bool"};
  static inline PropertyRef<bool> focus{"focus", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<PopupMenu> & c);
};

}  // namespace zovra::gui::controls
