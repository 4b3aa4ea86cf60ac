/* CommonControl: the base of the standard controls, which adds a tool tip to the window.
 *
 * The tool tip is a zovra::ToolTip held by the control (one reference) and made from the text the
 * `toolTip` property is given; the control becomes its parent when created. The tool tip class
 * comes with the controls: while it is not registered, a control keeps no tool tip.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

struct CommonControl : RuntimeClass<CommonControl> {
  static constexpr ClassDeclaration declaration{"zovra::gui::CommonControl", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * toolTip; /* a zovra::ToolTip, one reference held, or null */
  };
  static inline PropertyRef<const char *> toolTip{"toolTip", "String"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<CommonControl> & c);
};

}  // namespace zovra::gui
