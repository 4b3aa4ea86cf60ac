/* The "Windows" skin's buttons: raised and sunken bevels over a grey gradient, check boxes with
   their sunken square and tick, the picture and the caption placed by the button's alignments,
   the default frame and the dotted focus outline. Radio buttons keep Button's own drawing. */
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/core/window.h"
#include "gui/skins/windowsSkin.h"

namespace zovra::gui::skins {

using namespace zovra::gfx;
using zovra::gui::controls::BoxAlignment;
using zovra::gui::controls::Button;
using zovra::gui::controls::ButtonBits;
using zovra::gui::controls::ButtonState;

namespace {

// The foreground is set before every line, so each line carries its own colour, forced opaque,
// whatever the surface held before.
void Line(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_DrawLine(surface, x1, y1, x2, y2);
}

/* The loaded picture of a BitmapResource, or null while it is not loaded. */
Instance * Picture(Instance * resource) { return resource ? BitmapResource::Of(resource)->bitmap : nullptr; }

// Null for a null resource. Otherwise it is the resource's driver font, which Surface_TextFont
// takes directly.
void * DriverFont(Instance * fontResource) {
  return fontResource ? FontResource::Of(fontResource)->font : nullptr;
}

/* Button's drawing without the skin, for radio buttons. */
void UnskinnedRedraw(Instance * self, Instance * surface) {
  // The OnRedraw body is taken from Button's saved unskinned table when there is one, and
  // otherwise from Button's current slot. The comparison with WindowsSkin_Button_OnRedraw matters
  // when that fallback already resolves to this skin's body. A radio button would then call back
  // into itself endlessly, so nothing is drawn instead.
  const int slot = Window::OnRedraw.Slot();
  Class * cls = Button::_class;
  void ** unskinned = Window::ClassDataOf(cls)->unskinned;
  com::Function entry = unskinned ? reinterpret_cast<com::Function>(unskinned[slot])
                                  : reinterpret_cast<com::Function>(Window::OnRedraw.Of(cls));
  auto body = reinterpret_cast<void (*)(Instance *, Instance *)>(entry);
  if (body && body != WindowsSkin_Button_OnRedraw) body(self, surface);
}

/* The check box's sunken square and its tick, z rows down. */
void DrawCheckBox(Instance * surface, int z, bool disabled, bool pressed, bool activeWithoutText, bool checked) {
  // The fill is chosen in order: disabled wins over pressed, which wins over active-without-text.
  // A pressed, disabled box therefore gets the disabled fill.
  Surface_SetBackground(surface, OpaqueColor(disabled            ? 0xDCDCDC
                                             : pressed           ? 0xE5EAF5
                                             : activeWithoutText ? 0x0000AA
                                                                 : 0xFFFFFF));
  // The 16×16 box spans rows z to z+15. Its inner field is 2..13. Dark lines on the top and left
  // and light lines on the bottom and right give it a sunken edge.
  Surface_Area(surface, 2, z + 2, 13, z + 13);
  Line(surface, 0x555555, 0, z, 14, z);
  Line(surface, 0x555555, 0, z + 1, 0, z + 14);
  Line(surface, 0x404040, 1, z + 1, 13, z + 1);
  Line(surface, 0x404040, 1, z + 2, 1, z + 13);
  Line(surface, 0xD4D0C8, 1, z + 14, 14, z + 14);
  Line(surface, 0xD4D0C8, 14, z + 1, 14, z + 13);
  Line(surface, 0xFFFFFF, 0, z + 15, 15, z + 15);
  Line(surface, 0xFFFFFF, 15, z, 15, z + 14);
  if (!checked) return;
  // The tick colour puts active-without-text first, then disabled. The tick is two parallel
  // strokes from (4, z+8) down to (7, z+11) and up to (11, z+3), which makes it two pixels thick.
  const Color mark = activeWithoutText ? 0xFFFFFF : disabled ? 0x555555 : 0x000000;
  Line(surface, mark, 4, z + 8, 7, z + 11);
  Line(surface, mark, 4, z + 9, 7, z + 12);
  Line(surface, mark, 7, z + 11, 11, z + 3);
  Line(surface, mark, 7, z + 12, 11, z + 4);
}

// Check-box and radio pictures sit at x 0. With bevelOver and text, they are centred in an
// 18-pixel column after p instead: pw = 12 and p = 1 give x = 1 + 3 = 4.
void DrawPicture(Instance * self, Instance * surface, Instance * picture, int W, int H, int p, int textHeight,
                 bool hasText) {
  auto * d = Button::Of(self);
  auto * b = Bitmap::Of(picture);
  const int pw = b->width, ph = b->height;
  const bool checkBox = Button::Bit(self, ButtonBits::checkBox), radio = Button::Bit(self, ButtonBits::radio);
  const bool bevelOver = Button::Bit(self, ButtonBits::bevelOver), bevel = Button::Bit(self, ButtonBits::bevel);
  if (checkBox || radio) {
    const int x = bevelOver && hasText ? p + (18 - pw) / 2 : 0;
    const int y = (H - ph) / 2 + (bevelOver && hasText ? p : 0);
    Surface_Blit(surface, picture, x, y, 0, 0, pw, ph);
    return;
  }
  // A scaled picture fills the client area. It is inset to p+1 with W-3 by H-3 when a bevel is
  // drawn or the press offset is on, so the bevel lines stay visible.
  if (Button::Bit(self, ButtonBits::scale)) {
    if (bevel || p)
      Surface_Stretch(surface, picture, p + 1, p + 1, 0, 0, W - 3, H - 3, pw, ph);
    else
      Surface_Stretch(surface, picture, 0, 0, 0, 0, W, H, pw, ph);
    return;
  }
  int x, y;
  // Side and edge alignments keep a 2-pixel margin. The default centres the picture. With
  // bevelOver and text, it leaves textHeight free at the bottom: H = 40, textHeight = 13 and ph =
  // 16 give y = (27 - 16) / 2 = 5.
  switch (d->bitmapAlignment) {
    case BoxAlignment::left:
      x = 2, y = (H - ph) / 2;
      break;
    case BoxAlignment::right:
      x = W - pw - 2, y = (H - ph) / 2;
      break;
    case BoxAlignment::top:
      x = (W - pw) / 2, y = 2;
      break;
    case BoxAlignment::bottom:
      x = (W - pw) / 2, y = H - ph - 2;
      break;
    default:
      x = (W - pw) / 2, y = ((bevelOver && hasText ? H - textHeight : H) - ph) / 2;
      break;
  }
  // The picture follows the press offset p only for bevelled buttons or those with the offset bit.
  // Otherwise it stays still when pressed.
  if (bevel || Button::Bit(self, ButtonBits::offset)) x += p, y += p;
  Surface_Blit(surface, picture, x, y, 0, 0, pw, ph);
}

// The default frame f insets every line by one pixel. Sunken draws dark top-left and white
// bottom-right lines. Raised draws white top-left and dark inner bottom-right lines, and `bevel`
// adds a black outer bottom-right edge.
void DrawBevel(Instance * surface, bool sunken, bool bevel, int W, int H, int f) {
  if (sunken) {
    Line(surface, 0x555555, f, 0, W - 2 - f, 0);
    Line(surface, 0x555555, 0, f + 1, 0, H - 2 - f);
    Line(surface, 0xFFFFFF, f, H - f - 1, W - f - 1, H - f - 1);
    Line(surface, 0xFFFFFF, W - f - 1, f, W - f - 1, H - f - 2);
    return;
  }
  Line(surface, 0xFFFFFF, f, f, W - 2 - f, f);
  Line(surface, 0xFFFFFF, f, f + 1, f, H - 2 - f);
  Line(surface, 0x555555, f + 1, H - 2 - f, W - 2 - f, H - 2 - f);
  Line(surface, 0x555555, W - 2 - f, f + 1, W - 2 - f, H - 3 - f);
  if (!bevel) return;
  Line(surface, 0x000000, f, H - f - 1, W - f - 1, H - f - 1);
  Line(surface, 0x000000, W - f - 1, f, W - f - 1, H - f - 2);
}

// Radio buttons never reach this from WindowsSkin_Button_OnRedraw, so the radio tests here only
// ever see false from that caller.
void DrawText(Instance * self, Instance * surface, Instance * picture, int W, int H, int p, int textWidth,
              int textHeight) {
  auto * d = Button::Of(self);
  auto * w = Window::Of(self);
  const bool checkBox = Button::Bit(self, ButtonBits::checkBox), radio = Button::Bit(self, ButtonBits::radio);
  const bool bevelOver = Button::Bit(self, ButtonBits::bevelOver);
  Surface_TextOpacity(surface, false);
  Surface_SetForeground(surface, OpaqueColor(w->foreground));
  // Without bevelOver, check-box text starts at x 21, past the 16-pixel box plus a gap. It is
  // vertically centred with 4 extra pixels taken off.
  if ((checkBox || radio) && !bevelOver) {
    Window::WriteCaption(self, surface, 21, (H - textHeight - 4) / 2);
    return;
  }
  const int ph = picture ? Bitmap::Of(picture)->height : 0, pw = picture ? Bitmap::Of(picture)->width : 0;
  // By default the text is centred vertically and moved by the press offset p.
  int y = (H - textHeight - 1) / 2 + p;
  // With bevelOver and a picture, top alignment puts the text under the picture and bottom puts it
  // above. Any other alignment puts it near the bottom: H = 40, textHeight = 13 and p = 0 give y =
  // 22.
  if (bevelOver && picture && !checkBox && !radio) {
    if (d->bitmapAlignment == BoxAlignment::top)
      y = ph + (H - ph - textHeight - 9) / 2 + p + 4;
    else if (d->bitmapAlignment == BoxAlignment::bottom)
      y = (H - ph - textHeight - 9) / 2 + p;
    else
      y = p + H - textHeight - 5;
  }
  // Dotted text keeps the full W-12 width from p+6 and ignores picture and check-box shifts.
  if (Button::Bit(self, ButtonBits::ellipsis)) {
    Surface_WriteTextDots(surface, d->alignment, p + 6, y, W - 12, w->caption, (int)strlen(w->caption));
    return;
  }
  // A side picture takes its width plus a 4-pixel gap from the room. Only a left picture also
  // pushes the text start right.
  int x = p + 6, room = W - 12;
  if (picture && (d->bitmapAlignment == BoxAlignment::left || d->bitmapAlignment == BoxAlignment::right)) {
    room -= pw + 4;
    if (d->bitmapAlignment == BoxAlignment::left) x += pw + 4;
  }
  // A check box with a picture still reserves the 21 pixels, because its picture occupies the
  // 18-pixel column.
  if (checkBox || (radio && picture)) x += 21;
  // Alignment applies only when the text fits. For example, room 80, width 50 and centre alignment
  // add 15 to x. Wider text starts at the left.
  if (textWidth < room) {
    if (d->alignment == Alignment::right)
      x += room - textWidth - 1;
    else if (d->alignment == Alignment::center)
      x += (room - textWidth) / 2;
  }
  Window::WriteCaption(self, surface, x, y);
}

/* A dotted outline whose sides span an even number of pixels, so that the dots meet at the
   corners. */
void FocusOutline(Instance * surface, int left, int top, int right, int bottom) {
  // A side with an odd span is widened by one pixel: left 3 and right 76 give a span of 73, so
  // right becomes 77.
  if ((right - left) % 2) right++;
  if ((bottom - top) % 2) bottom++;
  Surface_SetForeground(surface, OpaqueColor(0x000000));
  Surface_LineStipple(surface, 0x5555);
  Surface_Rectangle(surface, left, top, right, bottom);
  // The stipple is put back to 0 after the rectangle, so the pattern is not left set on the
  // surface for later drawing.
  Surface_LineStipple(surface, 0);
}

}  // namespace

// Radio buttons are handed off before the null-surface test, so the unskinned body decides for
// itself what to do with a null surface.
void WindowsSkin_Button_OnRedraw(Instance * self, Instance * surface) {
  if (Button::Bit(self, ButtonBits::radio)) {
    UnskinnedRedraw(self, surface);
    return;
  }
  if (!surface) return;
  auto * d = Button::Of(self);
  auto * w = Window::Of(self);
  const int W = w->clientSize.w, H = w->clientSize.h;
  const bool checkBox = Button::Bit(self, ButtonBits::checkBox), radio = false; /* radio buttons left above */
  const bool bevel = Button::Bit(self, ButtonBits::bevel), bevelOver = Button::Bit(self, ButtonBits::bevelOver);
  const bool checked = Button::checked.Get(self);
  const bool active = Window::State(self, StateFlags::active);

  ButtonState state = d->state;
  // The up-state picture is the base. A disabled button takes the disabled picture only when that
  // one is loaded, and its state becomes disabled whatever d->state holds.
  Instance * picture = Picture(d->bitmaps[(int)ButtonState::up]);
  if (!Window::IsEnabled(self)) {
    state = ButtonState::disabled;
    if (Instance * grayed = Picture(d->bitmaps[(int)ButtonState::disabled])) picture = grayed;
  }
  // p is 1 when the button is pressed with the offset bit, or is a checked bevelOver button. It
  // shifts the picture, text and focus outline by one pixel.
  const int p = (state == ButtonState::down && Button::Bit(self, ButtonBits::offset)) || (bevelOver && checked) ? 1 : 0;
  const bool hasText = w->caption && w->caption[0];
  // f marks a default button: its bevel is inset by one and a black outline is drawn around it. A
  // bevelOver button with both picture and text gets neither.
  int f = Window::Flag(self, WindowBits::isDefault) ? 1 : 0;
  if (bevelOver && !checkBox && !radio && picture && hasText) f = 0;
  int textWidth = 0, textHeight = 0;
  // The font is set before measuring so that the extent matches the font WriteCaption will use.
  Surface_TextFont(surface, DriverFont(w->usedFont));
  if (hasText) Surface_TextExtent(surface, w->caption, (int)strlen(w->caption), &textWidth, &textHeight);

  const bool scaledPicture = picture && Button::Bit(self, ButtonBits::scale);
  // The gradient is drawn only for bevelled buttons whose background has a non-zero top byte and
  // non-zero colour bits, and only when no stretched picture would cover it.
  if (bevel && (w->background >> 24) && (w->background & 0xFFFFFF) && !scaledPicture) {
    const ColorKey keys[] = {{OpaqueColor(0xC0C0C0), 0.0f}, {OpaqueColor(0xFFFFFF), 1.0f}};
    Surface_Gradient(surface, keys, 2, 1.0f, GradientDirection::vertical, 0, 0, W - 1, H - 1);
  }
  // The check box is centred: H = 20 gives z = 2, so rows 2 to 17. It is skipped when a picture
  // takes its place.
  if (checkBox && !picture)
    DrawCheckBox(surface, (H - 16) / 2, state == ButtonState::disabled, p != 0, active && !hasText, checked);
  if (picture) DrawPicture(self, surface, picture, W, H, p, textHeight, hasText);
  // A bevelOver button shows its bevel only while down, hovered or checked. Down or checked draws
  // it sunken.
  if (bevel || (bevelOver && (state == ButtonState::down || state == ButtonState::over || checked)))
    DrawBevel(surface, state == ButtonState::down || checked, bevel, W, H, f);
  if (hasText) DrawText(self, surface, picture, W, H, p, textWidth, textHeight);
  // The default-button outline comes after the text so nothing paints over it.
  if (f) {
    Surface_SetForeground(surface, OpaqueColor(0x000000));
    Surface_Rectangle(surface, 0, 0, W - 1, H - 1);
  }
  // A check box with text gets its outline from x 18 around the caption. A bare check box gets it
  // around the whole client. Any other button gets it inset by 3 pixels, following p.
  if (active && !bevelOver && !Window::Flag(self, WindowBits::isRemote)) {
    if (checkBox && hasText)
      FocusOutline(surface, 18, 0, W - 4, H - 4);
    else if (checkBox)
      FocusOutline(surface, p, p, p + W - 4, p + H - 4);
    else
      FocusOutline(surface, p + 3, p + 3, p + W - 5, p + H - 5);
  }
}

// Only OnRedraw is replaced; every other Button slot keeps its own body.
void WindowsSkin_Button::Describe(ClassBuilder<WindowsSkin_Button> & c) {
  c.Override(Window::OnRedraw, WindowsSkin_Button_OnRedraw);
}

}  // namespace zovra::gui::skins
