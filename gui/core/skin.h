/* Skin: how the toolkit's windows look where the toolkit draws them itself.
 *
 * A skin is a class derived from zovra::gui::Skin; it has no instances. Its class properties give
 * its name, whether it draws in character cells, and the selection and disabled colours; its
 * class-level slots give the fonts, the decorations' size, painting and zones, the cursors'
 * pictures, the decoration buttons' bitmaps and the scroll bars' sizes. The application chooses a
 * skin by its `name` and `textMode` (GuiApplication::SwitchMode, ApplySkinByName). An operation a
 * skin leaves out does nothing and answers zero, or true for a bool.
 */
#pragma once

#include "graphics/color.h"
#include "object/form/runtime.h"
#include "object/types/units.h"

namespace zovra::gui {

using zovra::gfx::Color;
using zovra::sys::MinMaxValue;

/* ORDER SkinBitmap: the registered values. */
#define ZOVRA_SKIN_BITMAPS(X) \
  X(minimize, 0)              \
  X(maximize, 1)              \
  X(restore, 2)               \
  X(close, 3)
enum class SkinBitmap : int32_t { ZOVRA_SKIN_BITMAPS(ZOVRA_ENUMERATOR) };

struct SkinBitmapClass : RuntimeClass<SkinBitmapClass> {
  static constexpr ClassDeclaration declaration{"zovra::gui::SkinBitmap", "", enumClass, publicAccess};
  static constexpr EnumEntry values[] = {ZOVRA_SKIN_BITMAPS(ZOVRA_ENUM_ENTRY)};
};

struct Skin : RuntimeClass<Skin> {
  static constexpr ClassDeclaration declaration{"zovra::gui::Skin", "", normalClass, publicAccess};
  struct Data {};
  struct ClassData {
    const char * name;        /* the skin's name; null: not choosable */
    bool32 textMode;          /* draws in character cells (the console driver) */
    Color selectionColor;     /* background of selected items */
    Color selectionText;      /* text of selected items */
    Color disabledFrontColor; /* disabled text */
    Color disabledBackColor;  /* shadow of disabled text */
  };
  static inline ClassPropertyRef<const char *> name{"name", "char *"};
  static inline ClassPropertyRef<bool32> textMode{"textMode", "bool"};
  static inline ClassPropertyRef<Color> selectionColor{"selectionColor", "zovra::gfx::Color"};
  static inline ClassPropertyRef<Color> selectionText{"selectionText", "zovra::gfx::Color"};
  static inline ClassPropertyRef<Color> disabledFrontColor{"disabledFrontColor", "zovra::gfx::Color"};
  static inline ClassPropertyRef<Color> disabledBackColor{"disabledBackColor", "zovra::gfx::Color"};

  using W = Instance *; /* a zovra::gui::Window */

  /* ORDER Skin slots: the 13 operations in their registered order, after the ten of the root
     class. */
  static inline ClassVirtual<Instance *()> SystemFont{"zovra::gfx::FontResource ::SystemFont(void)"};
  static inline ClassVirtual<Instance *()> CaptionFont{"zovra::gfx::FontResource ::CaptionFont(void)"};
  static inline ClassVirtual<void(W, MinMaxValue *, MinMaxValue *)> GetDecorationsSize{
      "void ::GetDecorationsSize(zovra::gui::Window window, MinMaxValue * w, MinMaxValue * h)"};
  static inline ClassVirtual<void(W, MinMaxValue *, MinMaxValue *)> SetWindowMinimum{
      "void ::SetWindowMinimum(zovra::gui::Window window, MinMaxValue * mw, MinMaxValue * mh)"};
  static inline ClassVirtual<void(W, int *, int *, MinMaxValue *, MinMaxValue *, MinMaxValue *, MinMaxValue *)>
      SetWindowArea{
          "void ::SetWindowArea(zovra::gui::Window window, int * x, int * y, MinMaxValue * w, MinMaxValue * h, "
          "MinMaxValue * cw, MinMaxValue * ch)"};
  static inline ClassVirtual<void(Instance *, Instance *, W, const char *, bool, bool)> ShowDecorations{
      "void ::ShowDecorations(zovra::gfx::FontResource captionFont, zovra::gfx::Surface surface, "
      "zovra::gui::Window window, char * name, bool active, bool moving)"};
  static inline ClassVirtual<bool(W, int, int, int, int)> IsMouseMoving{
      "bool ::IsMouseMoving(zovra::gui::Window window, int x, int y, int w, int h)"};
  static inline ClassVirtual<bool(W, int, int, int, int, bool *, bool *, bool *, bool *)> IsMouseResizing{
      "bool ::IsMouseResizing(zovra::gui::Window window, int x, int y, int w, int h, bool * resizeX, "
      "bool * resizeY, bool * resizeEndX, bool * resizeEndY)"};
  static inline ClassVirtual<const char *(uint, int *, int *, byte **)> CursorsBitmaps{
      "char * ::CursorsBitmaps(uint id, int * hotSpotX, int * hotSpotY, byte ** paletteShades)"};
  static inline ClassVirtual<Instance *(SkinBitmap)> GetBitmap{
      "zovra::gfx::BitmapResource ::GetBitmap(zovra::gui::SkinBitmap bitmap)"};
  static inline ClassVirtual<void(W)> UpdateNonClient{"void ::UpdateNonClient(zovra::gui::Window window)"};
  static inline ClassVirtual<int()> VerticalSBW{"int ::VerticalSBW(void)"};
  static inline ClassVirtual<int()> HorizontalSBH{"int ::HorizontalSBH(void)"};

  static void Describe(ClassBuilder<Skin> & c);
};

/* A skin class's name and text mode; null and false for a null class or one that is no skin. */
const char * SkinName(Class * skin);
bool SkinTextMode(Class * skin);

/* A colour of the current skin (0xRRGGBB; `property` one of Skin's colours), `fallback` while
   there is no skin. */
uint32 CurrentSkinColor(const ClassPropertyRef<Color> & property, uint32 fallback);

/* The first class derived from Skin (in derivation order) whose name is set and equals `name`;
   null for a null name or none. */
Class * FindSkin(const char * name);

/* Registers SkinBitmap and Skin into `module`. */
bool RegisterSkinModule(Module * module);

}  // namespace zovra::gui
