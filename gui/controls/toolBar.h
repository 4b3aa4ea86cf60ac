/* ToolBar: a horizontal stacker along the top of a form holding tool buttons and separators;
 * setting its master gives its children the same master, so the buttons notify the form.
 * ToolButton: a flat 24 x 24 button that stands for a menu item of its master, named by the
 * position of a MenuItem member inside the master's instance (the offset the registry gives for
 * it); it shows the item's picture, and a click selects the item. ToolSeparator: an etched
 * vertical line between groups of buttons.
 */
#pragma once

#include "gui/controls/button.h"
#include "gui/controls/stacker.h"

namespace zovra {

struct ToolBar : RuntimeClass<ToolBar> {
  static constexpr ClassDeclaration declaration{"zovra::ToolBar", "zovra::gui::controls::Stacker", normalClass,
                                                publicAccess};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ToolBar> & c);
};

struct ToolButton : RuntimeClass<ToolButton> {
  static constexpr ClassDeclaration declaration{"zovra::ToolButton", "zovra::gui::controls::Button", normalClass,
                                                publicAccess};
  struct Data {
    uintptr menuItemPtr; /* offset of a MenuItem member in the master's instance; 0: none */
  };
  static inline PropertyRef<uintptr> menuItemPtr{"menuItemPtr", "uintptr"};
  static inline PropertyRef<Instance *> menuItem{"menuItem", "zovra::gui::controls::MenuItem"};

  /* The item at `menuItemPtr` in the master: none unless the position is pointer-aligned and the
     whole pointer lies inside the master's instance, past its header. */
  static Instance * MenuItemOf(Instance * self);

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ToolButton> & c);
};

struct ToolSeparator : RuntimeClass<ToolSeparator> {
  static constexpr ClassDeclaration declaration{"zovra::ToolSeparator", "zovra::gui::Window", normalClass,
                                                publicAccess};
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<ToolSeparator> & c);
};

/* ToolTip, ToolBar, ToolButton and ToolSeparator, in that order. */
bool RegisterToolBarModule(Module * module);

}  // namespace zovra
