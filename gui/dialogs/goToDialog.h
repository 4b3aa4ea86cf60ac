/* GoToDialog: asks for a line number and moves an edit box's caret to that line. The edit boxes
 * share one instance (made with the runtime's module instances), so the number typed last stands
 * selected when it opens again. A number above the box's lines says "No such line." and the dialog
 * stays.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

struct GoToDialog : RuntimeClass<GoToDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::GoToDialog", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    int line;           /* the number "Go To" last read */
    Instance * editBox; /* not held */
    /* Member controls, each made by the constructor and held until the destructor. */
    Instance * goToButton;
    Instance * closeButton;
    Instance * lineBox;
    Instance * lineLabel;
  };

  /* ORDER GoToDialog properties */
  static inline PropertyRef<int> line{"line", "int"};
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<GoToDialog> & c);
};

/* The number a typed text holds: optional leading white space, an optional sign, then the digits
   up to the first other character; 0 without digits. False when it lies outside the int range. */
bool ReadLineNumber(const char * text, int * number);

bool RegisterGoToDialogModule(Module * module);

}  // namespace zovra::gui::dialogs
