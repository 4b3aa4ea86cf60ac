/* WindowList: the dialog that lists the visible client windows of its master and answers the one
 * chosen (0 for none). Built so far: the record and the construction values; it has no list
 * yet, so only its close box ends it (with 0).
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

struct WindowList : RuntimeClass<WindowList> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::WindowList", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * ok;     /* Button */
    Instance * cancel; /* Button */
    Instance * list;   /* ListBox */
    Instance * label;  /* Label */
  };

  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<WindowList> &) {}
};

bool RegisterWindowListModule(Module * module);

}  // namespace zovra::gui::dialogs
