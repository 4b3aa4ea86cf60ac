/* WindowList: the dialog that lists the visible client windows of its master and answers the one
 * chosen as its result (the window's pointer as a 64-bit code; 0 for none). OK and a double click
 * on a row answer the current row's window; Cancel, Escape and the close box answer 0, and so does
 * OK with no current row.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

struct WindowList : RuntimeClass<WindowList> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::WindowList", "zovra::gui::Window", normalClass,
                                                publicAccess};
  /* Member controls, each made by the constructor and held until the destructor. */
  struct Data {
    Instance * ok;     /* Button */
    Instance * cancel; /* Button */
    Instance * list;   /* ListBox */
    Instance * label;  /* Label */
  };

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<WindowList> & c);
};

bool RegisterWindowListModule(Module * module);

}  // namespace zovra::gui::dialogs
