/* CreateDirectoryDialog: asks for the name of a new directory in `currentDirectory` and makes it;
 * answers `ok` once it was made. An empty name, one that names an existing directory and one the
 * system cannot make each say so in a box, and the dialog stays open.
 */
#pragma once

#include "gui/core/window.h"
#include "gui/dialogs/fileDialog.h"

namespace zovra::gui::dialogs {

struct CreateDirectoryDialog : RuntimeClass<CreateDirectoryDialog> {
  static constexpr ClassDeclaration declaration{"zovra::gui::dialogs::CreateDirectoryDialog", "zovra::gui::Window",
                                                normalClass, publicAccess};
  struct Data {
    char currentDirectory[maxDirectory];
    /* Member controls, each made by the constructor and held until the destructor. */
    Instance * okButton;
    Instance * cancelButton;
    Instance * nameBox;
    Instance * nameLabel;
  };

  /* ORDER CreateDirectoryDialog properties */
  static inline PropertyRef<const char *> currentDirectory{"currentDirectory", "char *"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<CreateDirectoryDialog> & c);
};

}  // namespace zovra::gui::dialogs
