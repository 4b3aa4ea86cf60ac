/* SelectorBar: a horizontal stacker of mutually exclusive flat radio buttons, such as a row of
 * view selectors. One button is checked and shown in bold; checking one unchecks the others,
 * brings it into view and lays the bar out again for its wider text.
 * SelectorButton: the bar's button; a click on one that was not selected hands the focus to its
 * `focusHolder`. EditableSelectorButton: renamed in place through an edit box over it, opened by
 * a click on the selected button or by F2; the master may refuse a new name through OnRename.
 */
#pragma once

#include "gui/controls/button.h"
#include "gui/controls/stacker.h"

namespace zovra::gui::controls {

struct SelectorBar : RuntimeClass<SelectorBar> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::SelectorBar", "zovra::gui::controls::Stacker",
                                                normalClass, publicAccess};
  static inline PropertyRef<Instance *> selectedButton{"selectedButton", "zovra::gui::controls::SelectorButton"};

  static void AddButton(Instance * self, Instance * button);
  /* Checks and clicks the button after `button` (the one before it when it is the last), whether
     or not `button` was the selected one, then destroys `button`. */
  static void RemoveButton(Instance * self, Instance * button);
  static void Select(Instance * self, Instance * button);
  static Instance * FindButtonByID(Instance * self, int64 id);
  static void Clear(Instance * self);
  static Instance * SelectedButton(Instance * self);

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<SelectorBar> & c);
};

struct SelectorButton : RuntimeClass<SelectorButton> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::SelectorButton", "zovra::gui::controls::Button",
                                                normalClass, publicAccess};
  struct Data {
    Instance * focusHolder; /* not held */
  };
  static bool Construct(Instance * self);
  static void Describe(ClassBuilder<SelectorButton> & c);
};

struct EditableSelectorButton : RuntimeClass<EditableSelectorButton> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::EditableSelectorButton",
                                                "zovra::gui::controls::SelectorButton", normalClass, publicAccess};
  struct Data {
    Instance * editBox; /* the editor while renaming, one reference */
    bool32 renameable;
  };

  /* Asked of the master with private copies of the old and the new name; true accepts. A master
     that replaces a copy gives one from eSystem_New: the button frees both with eSystem_Delete. */
  static inline VirtualMethod<bool(Instance *, Instance *, char **, char **)> OnRename{
      "bool zovra::gui::Window::OnRename(zovra::gui::controls::EditableSelectorButton button, char ** oldName, "
      "char ** newName)"};

  static inline PropertyRef<bool> renameable{"renameable", "bool"};
  static inline PropertyRef<Instance *> editBox{"editBox", "zovra::gui::controls::EditBox"};

  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<EditableSelectorButton> & c);
};

/* SelectorBar, SelectorButton and EditableSelectorButton, in that order. */
bool RegisterSelectorBarModule(Module * module);

}  // namespace zovra::gui::controls
