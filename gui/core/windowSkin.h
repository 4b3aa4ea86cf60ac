/* Skinning a window class: a skin replaces the decoration slots of Window and of every class
 * derived from it with those of its "<skin>Skin_<class>" classes, keeping the class's table as it
 * was (the unskinned table, in Window's class data) so that unapplying puts it back.
 */
#pragma once

#include "gui/core/window.h"

namespace zovra::gui {

/* Skins `cls` and its derived classes with the skin named `skinName`; `parentTable` is the
   base's skinned table when `cls` is re-skinned with its base, else null. */
void ApplySkin(Class * cls, const char * skinName, com::Function * parentTable);
/* Puts back the unskinned tables of `cls` and its derived classes. */
void UnapplySkin(Class * cls);

/* The instance takes its class's current (skinned) functions: from the unskinned table to the
   class's, or, in a private table, in each slot still holding the unskinned function. */
void SkinInstance(Instance * self);

/* Publishes ApplySkin and UnapplySkin as global functions of the module. */
bool PublishSkinFunctions(Module * module);

}  // namespace zovra::gui
