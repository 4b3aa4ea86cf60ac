/* The "Windows" skin's class: its colours, fonts, scroll-bar sizes and pictures, and the
   registration of the skin's classes. */
#include "gui/skins/windowsSkin.h"

#include "graphics/graphicsResources.h"
#include "system/translations.h"

namespace zovra::gui::skins {

using zovra::gfx::BitmapResource;
using zovra::gfx::FontResource;

// The entries must stay in SkinBitmap order, because GetBitmap and WindowsSkin_UpdateNonClient
// both turn a SkinBitmap into an index of this array.
const char * const decorationBitmapFiles[4] = {"<:zovra>elements/areaMinimize.png", "<:zovra>elements/areaMaximize.png",
                                               "<:zovra>elements/areaRestore.png", "<:zovra>elements/areaClose.png"};

namespace {

// Returns null if FontResource is not registered or the instance cannot be made. Otherwise every
// call makes a new font resource. Its face name is looked up through the skin module's
// translations, with a null module when WindowsSkin itself is not registered. Bold is set only
// when asked for and is otherwise left at the resource's default.
Instance * NewFont(bool bold) {
  if (!FontResource::_class) return nullptr;
  Instance * font = eInstance_New(FontResource::_class);
  if (!font) return nullptr;
  Module * module = WindowsSkin::_class ? WindowsSkin::_class->module : nullptr;
  FontResource::faceName.Set(font, GetTranslatedString(module, "Tahoma", nullptr));
  FontResource::size.Set(font, 8.25f);
  if (bold) FontResource::bold.Set(font, true);
  return font;
}

// The system and caption fonts differ only in the bold flag passed to NewFont.
Instance * SystemFont() { return NewFont(false); }
Instance * CaptionFont() { return NewFont(true); }
// Serves both VerticalSBW and HorizontalSBH, so vertical bars are 16 wide and horizontal bars 16
// tall.
int ScrollBarThickness() { return 16; }

Instance * GetBitmap(SkinBitmap which) {
  int index = (int)which;
  // The index must fall within the four entries of decorationBitmapFiles. Out of range, or with no
  // BitmapResource class, the result is null rather than a resource.
  if (index < 0 || index > 3 || !BitmapResource::_class) return nullptr;
  Instance * bitmap = eInstance_New(BitmapResource::_class);
  if (bitmap) BitmapResource::fileName.Set(bitmap, decorationBitmapFiles[index]);
  return bitmap;
}

// One cursor picture file and the hot-spot coordinates that CursorsBitmaps hands back for it.
struct CursorPicture {
  const char * file;
  int hotSpotX, hotSpotY;
};

/* By SystemCursor, arrow to sizeWE; the hand (8) and anything past it have no picture and stay
   system cursors. */
constexpr CursorPicture cursorPictures[] = {
    {"<:zovra>cursors/arrow.png", 0, 0},
    {"<:zovra>cursors/iBeam.png", 0, 0},
    {"<:zovra>cursors/cross.png", 8, 8},
    {"<:zovra>cursors/move.png", 10, 10},
    {"<:zovra>cursors/sizeNorthEastSouthWest.png", 8, 8},
    {"<:zovra>cursors/sizeNorthSouth.png", 4, 10},
    {"<:zovra>cursors/sizeNorthWestSouthEast.png", 7, 7},
    {"<:zovra>cursors/sizeWestEast.png", 5, 0},
};

// The id indexes cursorPictures directly, so ids from 8 upward get null. Each out-pointer is
// written only when the caller passes it. The palette shades are never supplied: they are set to
// null whenever asked for.
const char * CursorsBitmaps(uint id, int * hotSpotX, int * hotSpotY, byte ** paletteShades) {
  if (id >= sizeof cursorPictures / sizeof cursorPictures[0]) return nullptr;
  const CursorPicture & picture = cursorPictures[id];
  if (hotSpotX) *hotSpotX = picture.hotSpotX;
  if (hotSpotY) *hotSpotY = picture.hotSpotY;
  if (paletteShades) *paletteShades = nullptr;
  return picture.file;
}

}  // namespace

// The class-level values are shared by every instance of the skin class. The two scroll-bar slots
// point to the same function.
void WindowsSkin::Describe(ClassBuilder<WindowsSkin> & c) {
  c.Override(Skin::SystemFont, SystemFont);
  c.Override(Skin::CaptionFont, CaptionFont);
  c.Override(Skin::CursorsBitmaps, CursorsBitmaps);
  c.Override(Skin::GetBitmap, GetBitmap);
  c.Override(Skin::VerticalSBW, ScrollBarThickness);
  c.Override(Skin::HorizontalSBH, ScrollBarThickness);
  c.ClassLevelValue(Skin::name, "Windows");
  c.ClassLevelValue(Skin::selectionColor, 0x0A246A);
  c.ClassLevelValue(Skin::selectionText, 0xFFFFFF);
  c.ClassLevelValue(Skin::disabledFrontColor, 0x808080);
  c.ClassLevelValue(Skin::disabledBackColor, 0xFFFFFF);
}

// Only ShowDecorations paints. The other six bodies compute frame geometry or hit zones from the
// window's border bits and state.
void WindowsSkin_Window::Describe(ClassBuilder<WindowsSkin_Window> & c) {
  c.Override(Window::GetDecorationsSize, WindowsSkin_GetDecorationsSize);
  c.Override(Window::SetWindowMinimum, WindowsSkin_SetWindowMinimum);
  c.Override(Window::SetWindowArea, WindowsSkin_SetWindowArea);
  c.Override(Window::ShowDecorations, WindowsSkin_ShowDecorations);
  c.Override(Window::IsMouseMoving, WindowsSkin_IsMouseMoving);
  c.Override(Window::IsMouseResizing, WindowsSkin_IsMouseResizing);
  c.Override(Window::UpdateNonClient, WindowsSkin_UpdateNonClient);
}

// All three classes are registered in a single call, and its result is returned unchanged.
bool RegisterWindowsSkinModule(Module * module) {
  return zovra::com::RegisterRuntimeClasses<WindowsSkin, WindowsSkin_Window, WindowsSkin_Button>(module);
}

}  // namespace zovra::gui::skins
