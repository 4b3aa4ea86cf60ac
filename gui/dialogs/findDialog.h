/* FindDialog: the Find command's dialog over an edit box. "Find Next" searches the box from its
 * caret with the dialog's text and options and closes the dialog on a match; without one it says
 * "Search string not found." and stays. Its opener (the box's Find command) copies the text and
 * options back into the shared search settings when it goes.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui::dialogs {

struct FindDialog : RuntimeClass<FindDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::FindDialog", "zovra::gui::Window", normalClass,
                                                publicAccess};
  struct Data {
    Instance * editBox; /* the box searched; not held */
    /* Member controls, each made by the constructor and held until the destructor. */
    Instance * wholeWordBox;
    Instance * matchCaseBox;
    Instance * upButton;
    Instance * downButton;
    Instance * directionLabel;
    Instance * findNextButton;
    Instance * cancelButton;
    Instance * findWhat;
    Instance * findWhatLabel;
  };

  /* ORDER FindDialog properties */
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};
  static inline PropertyRef<const char *> searchString{"searchString", "char *"};
  static inline PropertyRef<bool> wholeWord{"wholeWord", "bool"};
  static inline PropertyRef<bool> matchCase{"matchCase", "bool"};
  static inline PropertyRef<bool> searchUp{"searchUp", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<FindDialog> & c);
};

bool RegisterFindDialogModule(Module * module);

}  // namespace zovra::gui::dialogs
