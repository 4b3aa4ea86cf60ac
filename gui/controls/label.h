/* Label: a static caption, its own or that of the window it names (a field's caption names its
 * field: a click on it activates the field, and the field's hot key, look and disabled state show
 * in it), or with `isGroupBox` a two-pixel frame around a group of controls with the caption in a
 * gap of its top edge.
 *
 * A label holds one reference on the window it names. One that names its own parent or master
 * lets go of it when destroyed, so that a parent is never kept alive by its own child.
 */
#pragma once

#include "gui/core/commonControl.h"

namespace zovra::gui::controls {

struct Label : RuntimeClass<Label> {
  static constexpr ClassDeclaration declaration{"zovra::gui::controls::Label", "zovra::gui::CommonControl", normalClass,
                                                publicAccess};
  struct Data {
    Instance * labeledWindow; /* one reference held, or null */
    bool32 isGroupBox;
  };

  /* ORDER Label properties */
  static inline PropertyRef<Instance *> labeledWindow{"labeledWindow", "zovra::gui::Window"};
  static inline PropertyRef<bool> isGroupBox{"isGroupBox", "bool"};

  static bool Construct(Instance * self);
  static void Destruct(Instance * self);
  static void Describe(ClassBuilder<Label> & c);
};

bool RegisterLabelModule(Module * module);

}  // namespace zovra::gui::controls
