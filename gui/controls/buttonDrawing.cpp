/* Button's own drawing: the face, a check box's square and tick, the picture placed by the
 * button's kind and alignment, the raised or sunken frame, the caption, the default frame and
 * the dotted focus outline. The "Windows" skin paints buttons with its own painter and hands
 * radio buttons back to this one.
 */
#include <algorithm>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/graphicsResources.h"
#include "gui/controls/button.h"
#include "gui/core/control.h"

namespace zovra::gui::controls {

using namespace zovra::gfx;

namespace {

using P = ButtonPress;

// Sets the surface's foreground to `color`, made opaque, before every line, so each edge drawn
// here carries its own colour and never depends on the pen left by an earlier call.
void Line(Instance * surface, Color color, int x1, int y1, int x2, int y2) {
  Surface_SetForeground(surface, OpaqueColor(color));
  Surface_DrawLine(surface, x1, y1, x2, y2);
}

/* A colour of the table at `index`, the up entry standing in for an unset one (or for a state
   stored out of the table's range). */
uint32 Entry(const uint32 * table, int index) {
  // A negative index, or one of 8 or more, reads as 0 and so falls back to the up entry. For
  // example, index 6 (overChecked) with table[6] == 0 returns table[0].
  const uint32 value = index >= 0 && index < buttonStateCount ? table[index] : 0;
  return value ? value : table[(int)ButtonState::up];
}

// Draws a 16-pixel box centred in the client height, with y0 = (ch - 16) / 2; for ch = 20 the box
// spans rows 2 to 17. The inside is filled first, then each side gets edge lines in four colours,
// and the tick comes last.
void DrawCheckBox(Instance * self, Instance * surface, int ch, bool disabled, bool off, bool activeNoText,
                  bool checked) {
  const int y0 = (ch - 16) / 2;
  // The first case that holds picks the fill: disabled, then `off` (the one-pixel press shift),
  // then an active box without a caption, and otherwise the window's background.
  const Color inside = disabled ? 0xDCDCDC : off ? 0xE5EAF5 : activeNoText ? 0x0000AA : Window::Of(self)->background;
  Surface_SetBackground(surface, OpaqueColor(inside));
  Surface_Area(surface, 2, y0 + 2, 13, y0 + 13);
  Line(surface, 0x555555, 0, y0, 14, y0);
  Line(surface, 0x555555, 0, y0 + 1, 0, y0 + 14);
  Line(surface, 0x404040, 1, y0 + 1, 13, y0 + 1);
  Line(surface, 0x404040, 1, y0 + 2, 1, y0 + 13);
  Line(surface, 0xD4D0C8, 1, y0 + 14, 14, y0 + 14);
  Line(surface, 0xD4D0C8, 14, y0 + 1, 14, y0 + 14);
  Line(surface, 0xFFFFFF, 0, y0 + 15, 15, y0 + 15);
  Line(surface, 0xFFFFFF, 15, y0, 15, y0 + 14);
  if (!checked) return;
  // Here the order differs from the fill: an active box without a caption wins over disabled.
  const Color tick = activeNoText ? 0xFFFFFF : disabled ? 0x555555 : Window::Of(self)->foreground;
  // The tick is two strokes, each two pixels thick (two lines one row apart). A short one runs
  // down to (7, y0 + 12) and a longer one runs up to (11, y0 + 3).
  Line(surface, tick, 4, y0 + 8, 7, y0 + 11);
  Line(surface, tick, 4, y0 + 9, 7, y0 + 12);
  Line(surface, tick, 7, y0 + 11, 11, y0 + 3);
  Line(surface, tick, 7, y0 + 12, 11, y0 + 4);
}

// `d` moves every raised edge in by one pixel for the default button, which leaves room for the
// rectangle drawn last in Button_OnRedraw. A sunken frame puts its top and left edges at the
// client's very edge and returns before the extra bevel edge.
void DrawFrame(Instance * surface, bool sunken, bool bevel, int cw, int ch, int d) {
  if (sunken) {
    Line(surface, 0x555555, d, 0, cw - 2 - d, 0);
    Line(surface, 0x555555, 0, d + 1, 0, ch - 2 - d);
    Line(surface, 0xFFFFFF, d, ch - d - 1, cw - d - 1, ch - d - 1);
    Line(surface, 0xFFFFFF, cw - d - 1, d, cw - d - 1, ch - 2 - d);
    return;
  }
  Line(surface, 0xFFFFFF, d, d, cw - 2 - d, d);
  Line(surface, 0xFFFFFF, d, d + 1, d, ch - 2 - d);
  Line(surface, 0x555555, d + 1, ch - 2 - d, cw - 2 - d, ch - 2 - d);
  Line(surface, 0x555555, cw - 2 - d, d + 1, cw - 2 - d, ch - 3 - d);
  // Only a `bevel` button gets the outermost bottom and right edge. A bevelOver frame stops at the
  // single edge pair.
  if (!bevel) return;
  Line(surface, 0x000000, d, ch - d - 1, cw - d - 1, ch - d - 1);
  Line(surface, 0x000000, cw - d - 1, d, cw - d - 1, ch - 2 - d);
}

/* A dotted outline whose sides span an even number of pixels, so that the dots meet at the
   corners. */
void FocusOutline(Instance * surface, int x1, int y1, int x2, int y2) {
  // For example, x1 = 3 and x2 = 16 span 13, which is odd, so x2 becomes 17.
  if ((x2 - x1) % 2) x2++;
  if ((y2 - y1) % 2) y2++;
  Surface_SetForeground(surface, OpaqueColor(0x000000));
  Surface_LineStipple(surface, 0x5555);
  Surface_Rectangle(surface, x1, y1, x2, y2);
  // The stipple is reset to 0 so that the pattern does not carry over to later drawing on this
  // surface.
  Surface_LineStipple(surface, 0);
}

}  // namespace

// Draws in layers, each one over the last: face fill, check box, picture, frame, caption, default
// rectangle, focus outline. `s` is switched to disabled only after the face colour has been
// picked, so a disabled button's face still follows its stored state while the frame and caption
// follow disabled.
void Button_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * b = Button::Of(self);
  auto * w = Window::Of(self);
  const int cw = w->clientSize.w, ch = w->clientSize.h;
  const bool checkBox = Button::Bit(self, ButtonBits::checkBox), radio = Button::Bit(self, ButtonBits::radio);
  const bool small = checkBox || radio;
  const bool bevel = Button::Bit(self, ButtonBits::bevel), bevelOver = Button::Bit(self, ButtonBits::bevelOver);
  const bool offset = Button::Bit(self, ButtonBits::offset), scale = Button::Bit(self, ButtonBits::scale);
  const bool c = Button::Press(self, P::checkedFlag);
  const bool text = w->caption && w->caption[0];
  const bool active = Window::State(self, StateFlags::active);
  int s = (int)b->state;
  // `off` shifts the contents by one pixel when a button is down with `offset`, or when a
  // bevelOver button is checked.
  const int off = (s == (int)ButtonState::down && offset) || (bevelOver && c) ? 1 : 0;
  int d = Window::Flag(self, WindowBits::isDefault) ? 1 : 0;

  b->font = w->usedFont ? FontResource::Of(w->usedFont)->font : nullptr;
  Surface_TextFont(surface, static_cast<Font>(b->font));
  int tw = 0, th = 0;
  if (text) Surface_TextExtent(surface, w->caption, (int)strlen(w->caption), &tw, &th);

  // The checked index is the state plus 4: a checked over button (s = 2) reads colors[6], or
  // colors[0] if that entry is unset. A state already stored as a checked variant gives 8 or more,
  // which Entry turns into the up entry.
  const uint32 face = Entry(b->colors, (c ? 4 : 0) + s);
  Instance * image = Button::ShownImage(self);
  const bool disabled = !Window::IsEnabled(self);
  if (disabled) s = (int)ButtonState::disabled;
  // A bevelOver push button with both a picture and a caption gets neither the default inset nor
  // the default rectangle.
  if (bevelOver && !small && image && text) d = 0;

  // The face is filled only for bevelled kinds, and not when a scaled picture will cover it. Alpha
  // comes from the opacity clamped to 0..1; 0.5 gives 127 in the top byte, replacing the colour's
  // own top byte.
  if ((bevel || bevelOver) && !(scale && image)) {
    const uint32 alpha = (uint32)(std::clamp(Window::opacity.Get(self), 0.0f, 1.0f) * 255);
    Surface_SetBackground(surface, (face & 0xFFFFFF) | alpha << 24);
    Surface_Area(surface, 0, 0, cw - 1, ch - 1);
  }
  if (checkBox && !image) DrawCheckBox(self, surface, ch, disabled, off, active && !text, c);

  int bw = 0, bh = 0;
  if (image) {
    const int iw = Bitmap::Of(image)->width, ih = Bitmap::Of(image)->height;
    Surface_SetForeground(surface, OpaqueColor(0xFFFFFF));
    // Check box and radio pictures sit at the left, centred vertically. With bevelOver and a
    // caption, they are centred in an 18-pixel column and shifted by `off`.
    if (small) {
      if (bevelOver && text)
        Surface_Blit(surface, image, off + (18 - iw) / 2, (ch - ih) / 2 + off, 0, 0, iw, ih);
      else
        Surface_Blit(surface, image, 0, (ch - ih) / 2, 0, 0, iw, ih);
    } else if (scale) {
      // Bevelled or offset buttons stretch the picture into cw - 3 by ch - 3, starting at 1 + off,
      // which keeps it off the frame edges; other buttons stretch it across the whole client.
      if (bevel || offset)
        Surface_Stretch(surface, image, off + 1, off + 1, 0, 0, cw - 3, ch - 3, iw, ih);
      else
        Surface_Stretch(surface, image, 0, 0, 0, 0, cw, ch, iw, ih);
    } else {
      // Edge alignments keep 2 pixels from their edge and centre on the other axis. The centre
      // case lifts the picture for a bevelOver caption below it: ch = 48, ih = 24, th = 12 gives y
      // = 6.
      int x, y;
      switch (b->bitmapAlignment) {
      case BoxAlignment::left: x = 2, y = (ch - ih) / 2; break;
      case BoxAlignment::right: x = cw - iw - 2, y = (ch - ih) / 2; break;
      case BoxAlignment::top: x = (cw - iw) / 2, y = 2; break;
      case BoxAlignment::bottom: x = (cw - iw) / 2, y = ch - ih - 2; break;
      default: x = (cw - iw) / 2, y = (ch - ih - (bevelOver && text ? th : 0)) / 2; break;
      }
      if (bevel || offset) x += off, y += off;
      Surface_Blit(surface, image, x, y, 0, 0, iw, ih);
      // Only this branch records the picture size for the caption layout; small and scaled
      // pictures leave bw and bh at 0.
      bw = iw, bh = ih;
    }
  }

  // This test uses `s` after it may have become disabled, so a disabled button is never sunken
  // because of its state, though a checked one still is.
  const bool down = s == (int)ButtonState::down;
  if (bevel || (bevelOver && (down || s == (int)ButtonState::over || c)))
    DrawFrame(surface, down || c, bevel, cw, ch, d);

  if (text) {
    Surface_TextOpacity(surface, false);
    Surface_SetForeground(surface, OpaqueColor(Entry(b->textColors, s)));
    // Check boxes and radios without bevelOver write the caption at x = 21, just past their box.
    if (small && !bevelOver) {
      Window::WriteCaption(self, surface, 21, (ch - th - 4) / 2);
    } else {
      // BevelOver push buttons with a picture stack the picture and caption. With ch = 60, bh = 24
      // and th = 12, the pair starts at 7: under a top picture the caption goes at 35, above a
      // bottom picture at 7, and otherwise 5 pixels above the bottom edge.
      int y = off + (ch - th - 1) / 2;
      if (bevelOver && !small && image) {
        if (b->bitmapAlignment == BoxAlignment::top)
          y = (ch - bh - th - 9) / 2 + off + bh + 4;
        else if (b->bitmapAlignment == BoxAlignment::bottom)
          y = (ch - bh - th - 9) / 2 + off;
        else
          y = off + ch - th - 5;
      }
      // With `ellipsis`, the surface shortens and aligns the caption within the 6-pixel margins on
      // its own.
      if (Button::Bit(self, ButtonBits::ellipsis)) {
        Surface_WriteTextDots(surface, b->alignment, off + 6, y, cw - 12, w->caption, (int)strlen(w->caption));
      } else {
        // For example, cw = 100 with a left picture of bw = 16 gives room 68 and x = 26. A centred
        // caption with tw = 40 then starts at x = 40.
        int x = off + 6, room = cw - 12;
        if (b->bitmapAlignment == BoxAlignment::left || b->bitmapAlignment == BoxAlignment::right) {
          room -= bw + 4;
          if (b->bitmapAlignment == BoxAlignment::left) x += bw + 4;
        }
        if (checkBox || (radio && image)) x += 21;
        // A caption as wide as the room, or wider, stays at the left.
        if (tw < room) {
          if (b->alignment == Alignment::right)
            x += room - tw - 1;
          else if (b->alignment == Alignment::center)
            x += (room - tw) / 2;
        }
        Window::WriteCaption(self, surface, x, y);
      }
    }
  }

  // The default button gets a one-pixel rectangle around its whole client, inside which
  // DrawFrame's inset edges fit.
  if (d) {
    Surface_SetForeground(surface, OpaqueColor(0x000000));
    Surface_Rectangle(surface, 0, 0, cw - 1, ch - 1);
  }
  // The focus outline is drawn only on an active button that is neither bevelOver nor remote.
  if (!bevelOver && active && !Window::Flag(self, WindowBits::isRemote)) {
    if (small && text) {
      // For a captioned check box or radio, the outline starts at x = 18 and surrounds the caption
      // rather than the box.
      FocusOutline(surface, 18, 0, cw - 4, ch - 4);
    } else {
      const int x2 = off + cw - 5, y2 = off + ch - 5;
      if (small)
        FocusOutline(surface, off, off, x2 + 1, y2 + 1);
      else
        FocusOutline(surface, off + 3, off + 3, x2, y2);
    }
  }
}

}  // namespace zovra::gui::controls
