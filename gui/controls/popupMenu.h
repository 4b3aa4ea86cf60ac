/* PopupMenu: the window that shows a Menu, as a window's menu bar (`isMenuBar`) or as a pop-up.
 *
 * It measures, places and draws its entries, and takes the keys and the mouse: hot keys,
 * accelerators, arrows, Enter and Escape, hovering, pressing and releasing. A pop-up that opens a
 * sub-menu is the master of the next one, so the open pop-ups form one chain of masters ending at
 * the menu bar or at the window that opened the first.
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
