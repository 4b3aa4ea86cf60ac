/* Skin's registration, its class properties with the defaults every skin inherits, and finding a
   skin by name. */
#include "gui/core/skin.h"

#include <cstring>

#include "gui/core/guiApplication.h"
#include "object/containers/oldList.h"
#include "object/registry/registry.h"

namespace zovra::gui {

// The slots are registered in the same order as Skin's declared ClassVirtuals, and the class
// properties then read and write the matching ClassData fields.
void Skin::Describe(ClassBuilder<Skin> & c) {
  /* ORDER Skin slots */
  c.Virtual(SystemFont);
  c.Virtual(CaptionFont);
  c.Virtual(GetDecorationsSize);
  c.Virtual(SetWindowMinimum);
  c.Virtual(SetWindowArea);
  c.Virtual(ShowDecorations);
  c.Virtual(IsMouseMoving);
  c.Virtual(IsMouseResizing);
  c.Virtual(CursorsBitmaps);
  c.Virtual(GetBitmap);
  c.Virtual(UpdateNonClient);
  c.Virtual(VerticalSBW);
  c.Virtual(HorizontalSBH);
  c.ClassDataProperty<&ClassData::name>(name);
  c.ClassDataProperty<&ClassData::textMode>(textMode);
  c.ClassDataProperty<&ClassData::selectionColor>(selectionColor);
  c.ClassDataProperty<&ClassData::selectionText>(selectionText);
  c.ClassDataProperty<&ClassData::disabledFrontColor>(disabledFrontColor);
  c.ClassDataProperty<&ClassData::disabledBackColor>(disabledBackColor);
  /* Handed down to every skin that does not set its own. */
  c.ClassLevelValue(disabledFrontColor, 0x808080);
  c.ClassLevelValue(disabledBackColor, 0xFFFFFF);
}

// This is false before Skin is registered, because Skin::_class is null until then, and false for
// any class not derived from Skin.
static bool IsSkin(Class * cls) { return cls && Skin::_class && zovra::com::eClass_IsDerived(cls, Skin::_class); }

const char * SkinName(Class * skin) { return IsSkin(skin) ? Skin::ClassDataOf(skin)->name : nullptr; }

bool SkinTextMode(Class * skin) { return IsSkin(skin) && Skin::ClassDataOf(skin)->textMode; }

uint32 CurrentSkinColor(const ClassPropertyRef<Color> & property, uint32 fallback) {
  // Without a GUI application there is no current skin, so the fallback is answered.
  Class * skin = guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr;
  // Only the low 24 bits are kept, so the answer is in 0xRRGGBB form.
  return IsSkin(skin) ? (uint32)property.Get(skin) & 0xFFFFFF : fallback;
}

Class * FindSkin(const char * name) {
  if (!name || !Skin::_class) return nullptr;
  for (auto * link = static_cast<zovra::sys::OldLink *>(Skin::_class->derivatives.first); link; link = link->next) {
    Class * skin = static_cast<Class *>(link->data);
    const char * skinName = SkinName(skin);
    // A skin whose name is null is skipped, so it can never be found by name; the first match in
    // the derivatives list wins.
    if (skinName && !strcmp(skinName, name)) return skin;
  }
  return nullptr;
}

bool RegisterSkinModule(Module * module) { return zovra::com::RegisterRuntimeClasses<SkinBitmapClass, Skin>(module); }

}  // namespace zovra::gui
