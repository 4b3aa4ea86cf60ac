/* ColorPicker: the mapping between plane positions and colours, keeping the colour spaces and the
 * fields in step, the planes' drags and drawing, the preview and the dialog's controls.
 *
 * Number and hexadecimal fields read their digits without overflow and clamp, so any typed text
 * leaves every component in range. The alpha ramp is a real gradient (column i at alpha
 * i / (n - 1)) blended over the ramp's background; the hue field's unit is the degree sign in
 * UTF-8.
 */
#include "gui/dialogs/colorPicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/bitmap.h"
#include "graphics/surface.h"
#include "gui/controls/button.h"
#include "gui/controls/editBox.h"
#include "gui/controls/label.h"
#include "gui/core/control.h"
#include "gui/core/key.h"
#include "gui/core/windowModal.h"
#include "object/registry/heldReference.h"
#include "object/types/units.h"
#include "system/date.h"

namespace zovra::gui::dialogs {

using zovra::gfx::ColorAlpha;
using zovra::gfx::ColorCMYK;
using zovra::gfx::ColorHSV;
using zovra::gfx::ColorLab;
using zovra::gfx::ColorRGB;
using zovra::gui::controls::Button;
using zovra::gui::controls::EditBox;
using zovra::gui::controls::Label;

namespace {

constexpr uint32 dialogBackground = 0xE5EAF5;

ColorPicker::Data * P(Instance * self) { return ColorPicker::Of(self); }

// NaN maps to 0, because std::clamp would return it unchanged.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

ColorAlpha WithAlpha(zovra::gfx::Color rgb, float a) {
  // The fraction is truncated, not rounded: 0.5 gives (int)127.5 = 127, so the alpha byte is 0x7F,
  // placed above the 24 RGB bits.
  const int alpha = std::clamp((int)(Clamp01(a) * 255), 0, 255);
  return ((ColorAlpha)alpha << 24) | (rgb & 0xFFFFFF);
}

double Degrees(const ColorHSV & hsv) { return zovra::sys::RadiansToDegrees(hsv.h); }

// Only the spaces asked for are rebuilt, from the 8-bit RGB of currentColor. Callers leave out the
// space that was just set from the plane or a field, so its exact values are not replaced by a
// round trip through RGB.
void SpacesFromRGB(ColorPicker::Data * d, bool hsv, bool lab, bool cmyk) {
  const ColorRGB rgb = zovra::gfx::RGBFromColor(d->currentColor & 0xFFFFFF);
  if (hsv) d->hsv = zovra::gfx::HSVFromRGB(rgb);
  if (lab) d->lab = zovra::gfx::LabFromRGB(rgb);
  if (cmyk) d->cmyk = zovra::gfx::CMYKFromRGB(rgb);
}

// Replaces the three RGB bytes and keeps currentColor's alpha byte.
void SetRGB(ColorPicker::Data * d, const ColorRGB & rgb) {
  d->currentColor = (d->currentColor & 0xFF000000u) | (zovra::gfx::ColorFromRGB(rgb) & 0xFFFFFF);
}

// Nothing is redrawn once the window is destroyed.
void Redraw(Instance * w) {
  if (!Destroyed(w)) Window_Update(w, nullptr);
}

/* The field's text replaced by ours, left unmodified. */
void PrintField(Instance * field, const char * text) {
  if (!field) return;
  zovra::gui::controls::EditBox_Clear(field);
  zovra::gui::controls::EditBox_PutS(field, text);
  zovra::gui::controls::EditBox_SetModified(field, false);
}
/* A component truncated to an integer; NaN and values beyond any field's range print as 0. */
long long Truncated(double value) { return std::isfinite(value) && std::fabs(value) < 1e9 ? (long long)value : 0; }
void PrintNumber(Instance * field, long long value) {
  char text[32];
  snprintf(text, sizeof text, "%lld", value);
  PrintField(field, text);
}

// Writes every field from currentColor and the kept spaces. updatingFields is raised around the
// writes so ColorPicker_FieldModified ignores them rather than taking them as typing. The preview
// gets the colour opaque as its background and the alpha separately as opacity; Preview_OnRedraw
// reads both.
void UpdateFields(Instance * self) {
  auto * d = P(self);
  d->updatingFields = true;
  const ColorAlpha c = d->currentColor;
  PrintNumber(d->redField, (c >> 16) & 0xFF);
  PrintNumber(d->greenField, (c >> 8) & 0xFF);
  PrintNumber(d->blueField, c & 0xFF);
  PrintNumber(d->alphaField, c >> 24);
  PrintNumber(d->hueField, Truncated(Degrees(d->hsv)));
  PrintNumber(d->satField, Truncated(d->hsv.s));
  PrintNumber(d->valField, Truncated(d->hsv.v));
  PrintNumber(d->lField, Truncated(d->lab.l));
  PrintNumber(d->aField, Truncated(d->lab.a));
  PrintNumber(d->bField, Truncated(d->lab.b));
  PrintNumber(d->cField, Truncated(d->cmyk.c));
  PrintNumber(d->mField, Truncated(d->cmyk.m));
  PrintNumber(d->yField, Truncated(d->cmyk.y));
  PrintNumber(d->kField, Truncated(d->cmyk.k));
  char hex[16];
  // With alpha the hexadecimal text has eight digits, alpha first, so 0x80FF0000 prints as
  // 80FF0000; without alpha it has six.
  if (d->hasAlpha)
    snprintf(hex, sizeof hex, "%08X", (unsigned)c);
  else
    snprintf(hex, sizeof hex, "%06X", (unsigned)(c & 0xFFFFFF));
  PrintField(d->hexField, hex);
  d->updatingFields = false;
  if (Instance * preview = d->preview) {
    Window::background.Set(preview, 0xFF000000u | (c & 0xFFFFFF));
    Window::opacity.Set(preview, (float)(c >> 24) / 255.0f);
  }
  Redraw(self);
}

/* The colour from the plane position, with the spaces it came from. */
void ApplyPosition(Instance * self) {
  // The mapping writes only the space its mode is built from, into these local copies. That space
  // keeps exactly the plane's values. The other spaces, and CMYK in every mode, are rebuilt from
  // the resulting RGB.
  auto * d = P(self);
  ColorHSV hsv = d->hsv;
  ColorLab lab = d->lab;
  d->currentColor = ColorPickerMapping(d->mode, d->planeX, d->planeY, d->planeZ, d->alpha, &hsv, &lab);
  const int mode = (int)d->mode;
  // These comparisons take the HSV modes as the values up to selectV and the Lab modes as those
  // from selectL on. RGB modes fall in neither group, so both HSV and Lab are then rebuilt from
  // RGB.
  const bool hsvMode = mode <= (int)ColorSelectionMode::selectV;
  const bool labMode = mode >= (int)ColorSelectionMode::selectL;
  if (hsvMode) d->hsv = hsv;
  if (labMode) d->lab = lab;
  SpacesFromRGB(d, !hsvMode, !labMode, true);
  UpdateFields(self);
  Redraw(d->plane);
  Redraw(d->ramp);
  Redraw(d->alphaRamp);
}

// The handlers run on the plane but work on the dialog, which is its master. A master of any other
// class gives null, and the handler then does nothing.
Instance * PickerOf(Instance * plane) {
  Instance * master = Window::Of(plane)->master;
  return master && ColorPicker::_class && eClass_IsDerived(master->_class, ColorPicker::_class) ? master : nullptr;
}

/* ---- The planes ---- */

bool Plane_OnMouseMove(Instance * plane, int x, int y, uint32) {
  // Moves outside a drag are ignored; the handler returns true on every path.
  if (!ColorPlane::Of(plane)->dragging) return true;
  Instance * self = PickerOf(plane);
  if (!self) return true;
  auto * d = P(self);
  const Size client = Window::Of(plane)->clientSize;
  // Pointer positions become fractions of the client size, with y measured from the bottom. With a
  // height of 256, y = 255 gives 0 and y = 0 gives 255/256. Captured positions beyond the client
  // clamp to the edge.
  const float fx = Clamp01(client.w > 0 ? (float)x / client.w : 0.0f);
  const float fy = Clamp01(client.h > 0 ? (float)(client.h - 1 - y) / client.h : 0.0f);
  switch ((ColorPlaneType)Window::Of(plane)->id) {
  // Each ramp drives one value. Z and alpha change every pixel of the XY bitmap, so they mark it
  // for a rebuild; X and Y only move the marker.
  case ColorPlaneType::zRamp:
    d->planeZ = fy;
    d->planeDirty = true;
    break;
  case ColorPlaneType::aRamp:
    d->alpha = fx;
    d->planeDirty = true;
    break;
  default:
    d->planeX = fx;
    d->planeY = fy;
  }
  ApplyPosition(self);
  return true;
}

bool Plane_OnLeftButtonDown(Instance * plane, int x, int y, uint32 mods) {
  // dragging is set before delegating so the press itself already picks a colour. The capture
  // keeps moves arriving while the pointer is outside the plane.
  ColorPlane::Of(plane)->dragging = true;
  Window::Capture(plane);
  return Plane_OnMouseMove(plane, x, y, mods);
}

bool Plane_OnLeftButtonUp(Instance * plane, int, int, uint32) {
  // The capture is released only when this plane started a drag.
  if (ColorPlane::Of(plane)->dragging) Window::ReleaseCapture(plane);
  ColorPlane::Of(plane)->dragging = false;
  return true;
}

bool XYPlane_OnCreate(Instance * plane) {
  Instance * bitmap = ColorXYPlane::Of(plane)->bitmap;
  // Returns false when there is no bitmap or its 256 by 256 picture in the 888 pixel format cannot
  // be allocated.
  return bitmap &&
         zovra::gfx::Bitmap_Allocate(bitmap, nullptr, 256, 256, 256, zovra::gfx::PixelFormat::pixelFormat888, false);
}

// Draws an eight-sided outline of radius 5 around (cx, cy), leaving the picked pixel itself
// uncovered.
void Octagon(Instance * surface, int cx, int cy) {
  zovra::gfx::Surface_HLine(surface, cx - 2, cx + 2, cy - 5);
  zovra::gfx::Surface_HLine(surface, cx - 2, cx + 2, cy + 5);
  zovra::gfx::Surface_VLine(surface, cy - 2, cy + 2, cx - 5);
  zovra::gfx::Surface_VLine(surface, cy - 2, cy + 2, cx + 5);
  zovra::gfx::Surface_DrawLine(surface, cx - 2, cy - 5, cx - 5, cy - 2);
  zovra::gfx::Surface_DrawLine(surface, cx + 2, cy - 5, cx + 5, cy - 2);
  zovra::gfx::Surface_DrawLine(surface, cx - 2, cy + 5, cx - 5, cy + 2);
  zovra::gfx::Surface_DrawLine(surface, cx + 2, cy + 5, cx + 5, cy + 2);
}

void XYPlane_OnRedraw(Instance * plane, Instance * surface) {
  Instance * self = PickerOf(plane);
  Instance * bitmap = ColorXYPlane::Of(plane)->bitmap;
  if (!self || !surface || !bitmap) return;
  auto * d = P(self);
  auto * b = zovra::gfx::Bitmap::Of(bitmap);
  // The rebuild below writes a fixed 256 by 256 area, so a missing or smaller picture is not drawn
  // at all.
  if (!b->picture || b->width < 256 || b->height < 256) return;
  // The bitmap is rebuilt only when marked dirty. Column i maps to x = i/255 and row j to y = (255
  // - j)/255, so the top row is y = 1 and the bottom row is y = 0, matching the flip in
  // Plane_OnMouseMove.
  if (d->planeDirty) {
    auto * pixels = reinterpret_cast<uint32 *>(b->picture);
    for (int j = 0; j < 256; j++)
      for (int i = 0; i < 256; i++)
        pixels[(size_t)j * b->stride + i] =
            ColorPickerMapping(d->mode, i / 255.0f, (255 - j) / 255.0f, d->planeZ, d->alpha, nullptr, nullptr);
    d->planeDirty = false;
  }
  zovra::gfx::Surface_Blit(surface, bitmap, 0, 0, 0, 0, 256, 256);
  const Size client = Window::Of(plane)->clientSize;
  // The marker's place: planeX is scaled to the client width, and planeY is flipped so that 1 is
  // the top row. With a client height of 256, planeY = 0.25 gives cy = 255 - 63 = 192.
  const int cx = (int)((client.w - 1) * d->planeX);
  const int cy = (client.h - 1) - (int)((client.h - 1) * d->planeY);
  const ColorAlpha c = d->currentColor;
  // The marker is black when the red or green byte exceeds 128 and white otherwise, so it
  // contrasts with the colour beneath it.
  const bool dark = ((c >> 16) & 0xFF) > 128 || ((c >> 8) & 0xFF) > 128;
  zovra::gfx::Surface_SetForeground(surface, dark ? 0xFF000000u : 0xFFFFFFFFu);
  Octagon(surface, cx, cy);
}

void ZRamp_OnRedraw(Instance * ramp, Instance * surface) {
  Instance * self = PickerOf(ramp);
  if (!self || !surface) return;
  auto * d = P(self);
  const Size client = Window::Of(ramp)->clientSize;
  const int n = client.h;
  for (int i = 0; i < n; i++) {
    // Row i of n shows z = (n - i - 1)/(n - 1). With 256 rows, row 0 is z = 1 and row 255 is z =
    // 0; a single row shows z = 1. Every row is drawn opaque, whatever the chosen alpha.
    const float z = n > 1 ? (float)(n - i - 1) / (float)(n - 1) : 1.0f;
    const ColorAlpha c = ColorPickerMapping(d->mode, d->planeX, d->planeY, z, d->alpha, nullptr, nullptr);
    zovra::gfx::Surface_SetForeground(surface, 0xFF000000u | (c & 0xFFFFFF));
    zovra::gfx::Surface_HLine(surface, 0, client.w - 1, i);
  }
}

/* Column i of n at alpha i / (n - 1), blended over the ramp's background. */
void ARamp_OnRedraw(Instance * ramp, Instance * surface) {
  Instance * self = PickerOf(ramp);
  if (!self || !surface) return;
  auto * d = P(self);
  const Size client = Window::Of(ramp)->clientSize;
  const int n = client.w;
  // The colour is taken at full alpha here and blended by hand below, channel by channel, over the
  // ramp's background.
  const ColorAlpha c = ColorPickerMapping(d->mode, d->planeX, d->planeY, d->planeZ, 1.0f, nullptr, nullptr);
  const ColorAlpha bg = Window::background.Get(ramp);
  for (int i = 0; i < n; i++) {
    const uint a = n > 1 ? (uint)((int64)i * 255 / (n - 1)) : 255;
    uint32 out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint fg = (c >> shift) & 0xFF, back = (bg >> shift) & 0xFF;
      // Rounded blend: with fg 255, back 0 and a 128, (32640 + 0 + 127)/255 gives 128.
      out |= ((fg * a + back * (255 - a) + 127) / 255) << shift;
    }
    zovra::gfx::Surface_SetForeground(surface, out);
    zovra::gfx::Surface_VLine(surface, 0, client.h - 1, i);
  }
}

/* ---- The dialog ---- */

void Picker_OnRedraw(Instance * self, Instance * surface) {
  if (!surface) return;
  auto * d = P(self);
  zovra::gfx::Surface_SetForeground(surface, 0xFF000000u);
  if (Instance * ramp = d->ramp) {
    const auto * r = Window::Of(ramp);
    const int rx = r->position.x, ry = r->position.y, rw = r->size.w, rh = r->size.h;
    // t is the ramp's row for planeZ in dialog coordinates: planeZ = 1 gives the ramp's top client
    // row and 0 its bottom. The two arrows point at that row from 7 pixels left and right of the
    // ramp.
    const int t = ry + (int)((rh - 1) - (rh - 1) * d->planeZ + r->clientStart.y);
    zovra::gfx::Surface_VLine(surface, t - 5, t + 5, rx - 7);
    zovra::gfx::Surface_DrawLine(surface, rx - 7, t - 5, rx - 2, t);
    zovra::gfx::Surface_DrawLine(surface, rx - 7, t + 5, rx - 2, t);
    zovra::gfx::Surface_VLine(surface, t - 5, t + 5, rx + rw + 6);
    zovra::gfx::Surface_DrawLine(surface, rx + rw + 6, t - 5, rx + rw + 1, t);
    zovra::gfx::Surface_DrawLine(surface, rx + rw + 6, t + 5, rx + rw + 1, t);
  }
  if (d->hasAlpha && d->alphaRamp) {
    const auto * r = Window::Of(d->alphaRamp);
    const int ax = r->position.x, ay = r->position.y, aw = r->size.w, ah = r->size.h;
    // s is the alpha ramp's column for alpha, found the same way horizontally. Its arrows sit 7
    // pixels above and below the ramp, and are drawn only when alpha is shown.
    const int s = ax + (int)((aw - 1) * d->alpha + r->clientStart.x);
    zovra::gfx::Surface_HLine(surface, s - 5, s + 5, ay - 7);
    zovra::gfx::Surface_DrawLine(surface, s - 5, ay - 7, s, ay - 2);
    zovra::gfx::Surface_DrawLine(surface, s + 5, ay - 7, s, ay - 2);
    zovra::gfx::Surface_HLine(surface, s - 5, s + 5, ay + ah + 6);
    zovra::gfx::Surface_DrawLine(surface, s - 5, ay + ah + 6, s, ay + ah + 1);
    zovra::gfx::Surface_DrawLine(surface, s + 5, ay + ah + 6, s, ay + ah + 1);
  }
}

/* A translucent colour over a checkerboard, so its alpha shows. */
void Preview_OnRedraw(Instance * preview, Instance * surface) {
  Instance * self = Window::Of(preview)->master;
  if (!surface || !self) return;
  const float opacity = Window::opacity.Get(preview);
  const ColorAlpha bg = Window::background.Get(preview);
  // When the colour is opaque, or alpha is not shown, the 50 by 50 preview is filled with the
  // colour alone.
  if (!P(self)->hasAlpha || opacity >= 1.0f) {
    zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | (bg & 0xFFFFFF));
    zovra::gfx::Surface_Area(surface, 0, 0, 49, 49);
    return;
  }
  zovra::gfx::Surface_SetBackground(surface, 0xFF000000u | dialogBackground);
  zovra::gfx::Surface_Area(surface, 0, 0, 49, 49);
  zovra::gfx::Surface_SetBackground(surface, 0xFFFFFFFFu);
  // Draws a 5 by 5 board of 10-pixel squares over the dialog background, white where row and
  // column parity match. The colour is then laid over the board at the preview's opacity.
  for (int row = 0; row < 5; row++)
    for (int column = 0; column < 5; column++)
      if ((row & 1) == (column & 1)) zovra::gfx::Surface_Area(surface, column * 10, row * 10, column * 10 + 9, row * 10 + 9);
  const uint a = (uint)std::clamp((int)(opacity * 255), 0, 255);
  zovra::gfx::Surface_SetBackground(surface, (a << 24) | (bg & 0xFFFFFF));
  zovra::gfx::Surface_Area(surface, 0, 0, 49, 49);
}

bool Picker_OnCreate(Instance * self) {
  auto * d = P(self);
  // At creation the spaces, plane position and fields are recomputed from currentColor. The bitmap
  // is marked so that its first draw builds it.
  SpacesFromRGB(d, true, true, true);
  ColorPicker_SyncPlanes(self);
  d->planeDirty = true;
  return true;
}

bool RadioClicked(Instance * self, Instance * button, int, int, uint32) {
  // Each radio button's id holds its ColorSelectionMode, set by MakeRadio.
  ColorPicker_SelectMode(self, (ColorSelectionMode)Window::Of(button)->id);
  return true;
}

bool FieldModified(Instance * self, Instance * field) {
  ColorPicker_FieldModified(self, field);
  return true;
}

// An anchor holding only left and top offsets, which places a control at (x, y) within the dialog.
Anchor At(int x, int y) {
  Anchor anchor{};
  anchor.left = {AnchorValueType::offset, {x}};
  anchor.top = {AnchorValueType::offset, {y}};
  return anchor;
}

// Takes one reference on the child, which Destruct releases through ReleaseHeld, and makes the
// dialog both its parent and its master. The master link is what PickerOf and Preview_OnRedraw
// follow back. A null child passes through as null, and Construct's final check then fails the
// dialog.
Instance * Own(Instance * self, Instance * child) {
  if (!child) return nullptr;
  eInstance_IncRef(child);
  Window::parent.Set(child, self);
  Window::master.Set(child, self);
  return child;
}

Instance * MakeField(Instance * self, int x, int y) {
  Instance * field = Own(self, EditBox::New());
  if (!field) return nullptr;
  Window::anchor.Set(field, At(x, y));
  // Fields are 32 by 20, and their edits reach ColorPicker_FieldModified through FieldModified.
  Window::size.Set(field, Size{32, 20});
  EditBox::NotifyModified.SetOn(field, FieldModified);
  return field;
}

Instance * MakeLabel(Instance * self, int x, int y, const char * text, Instance * labeled = nullptr) {
  Instance * label = Own(self, Label::New());
  if (!label) return nullptr;
  Window::anchor.Set(label, At(x, y));
  if (text) Window::caption.Set(label, text);
  // A label given a window labels it. The CMYK and alpha labels pass no text, because their fields
  // carry the caption.
  if (labeled) Label::labeledWindow.Set(label, labeled);
  return label;
}

Instance * MakeRadio(Instance * self, int x, int y, const char * text, ColorSelectionMode mode, uint32 hotKey) {
  Instance * radio = Own(self, Button::New());
  if (!radio) return nullptr;
  Window::anchor.Set(radio, At(x, y));
  Window::caption.Set(radio, text);
  Button::isRadio.Set(radio, true);
  // The mode is stored as the button's id, which RadioClicked reads back.
  Window::id.Set(radio, (int64)mode);
  if (hotKey) Window::hotKey.Set(radio, hotKey);
  Button::NotifyClicked.SetOn(radio, RadioClicked);
  return radio;
}

Instance * MakePlane(Instance * self, Class * cls, int x, int y) {
  // A null class or a failed instance gives null, which Construct's final check catches.
  Instance * plane = cls ? Own(self, eInstance_New(cls)) : nullptr;
  if (plane) Window::anchor.Set(plane, At(x, y));
  return plane;
}

// The button is anchored 15 pixels from the bottom and the given distance from the right, and is
// 80 wide. Window_ButtonCloseDialog handles the click. The id is the button's DialogResult value:
// OK passes ok, and Cancel passes 0, which is cancel.
Instance * MakeDialogButton(Instance * self, const char * text, int right, int64 id) {
  Instance * button = Own(self, Button::New());
  if (!button) return nullptr;
  Anchor anchor{};
  anchor.right = {AnchorValueType::offset, {right}};
  anchor.bottom = {AnchorValueType::offset, {15}};
  Window::anchor.Set(button, anchor);
  Window::size.Set(button, Size{80, 0});
  Window::caption.Set(button, text);
  Window::id.Set(button, id);
  Button::NotifyClicked.SetOn(button, &Window_ButtonCloseDialog);
  return button;
}

// Combines the Alt modifier with a key code, for the dialog's hot keys.
constexpr uint32 Alt(uint32 code) { return KeyModifier::alt | code; }

void SetColor(Instance * self, zovra::gfx::Color value) {
  auto * d = P(self);
  // Setting the colour always makes it opaque, and GetColor drops the alpha byte, so the color
  // property carries RGB only.
  d->currentColor = 0xFF000000u | (value & 0xFFFFFF);
  SpacesFromRGB(d, true, true, true);
  ColorPicker_SyncPlanes(self);
}
zovra::gfx::Color GetColor(Instance * self) { return P(self)->currentColor & 0xFFFFFF; }

void SetHasAlpha(Instance * self, bool value) {
  auto * d = P(self);
  d->hasAlpha = value;
  // autoCreate decides whether the alpha ramp, field and label are made with the dialog. The
  // client height grows from 275 to 325 to hold the alpha ramp placed at y 287.
  for (Instance * w : {d->alphaRamp, d->alphaField, d->alphaLabel})
    if (w) Window::autoCreate.Set(w, value);
  /* The window keeps its width; the client area's height is the dialog's. */
  SizeAnchor anchor = Window::Of(self)->sizeAnchor;
  anchor.size.h = value ? 325 : 275;
  anchor.isClientH = true;
  Window::sizeAnchor.Set(self, anchor);
}
bool GetHasAlpha(Instance * self) { return P(self)->hasAlpha; }

}  // namespace

// Turns plane coordinates into a colour for the given mode: the plane's x and y and the ramp's z
// each pick one component, and a becomes the alpha byte. In the default hue mode, z is the hue, x
// the saturation and y the value.
ColorAlpha ColorPickerMapping(ColorSelectionMode mode, float x, float y, float z, float a, ColorHSV * hsvOut,
                              ColorLab * labOut) {
  x = Clamp01(x);
  y = Clamp01(y);
  z = Clamp01(z);
  auto fromHSV = [&](float h, float s, float v) {
    // Fractions become a hue in radians over a full turn and saturation and value in 0 to 100. The
    // space built is also written to hsvOut when given.
    const ColorHSV hsv{zovra::sys::DegreesToRadians(360.0 * h), 100 * s, 100 * v};
    if (hsvOut) *hsvOut = hsv;
    return WithAlpha(zovra::gfx::ColorFromRGB(zovra::gfx::RGBFromHSV(hsv)), a);
  };
  auto fromLab = [&](float l, float la, float lb) {
    // L spans 0 to 100 and a and b span -128 to 127: a fraction of 0.5 gives 255 * 0.5 - 128 =
    // -0.5. The space built is written to labOut when given.
    const ColorLab lab{100 * l, 255 * la - 128, 255 * lb - 128};
    if (labOut) *labOut = lab;
    return WithAlpha(zovra::gfx::ColorFromRGB(zovra::gfx::RGBFromLab(lab)), a);
  };
  auto fromRGB = [&](float r, float g, float b) { return WithAlpha(zovra::gfx::ColorFromRGB(ColorRGB{r, g, b}), a); };
  switch (mode) {
  case ColorSelectionMode::selectS: return fromHSV(x, z, y);
  case ColorSelectionMode::selectV: return fromHSV(x, y, z);
  case ColorSelectionMode::selectR: return fromRGB(z, y, x);
  case ColorSelectionMode::selectG: return fromRGB(y, z, x);
  case ColorSelectionMode::selectB: return fromRGB(x, y, z);
  case ColorSelectionMode::selectL: return fromLab(z, x, y);
  case ColorSelectionMode::selecta: return fromLab(y, z, x);
  case ColorSelectionMode::selectb: return fromLab(y, x, z);
  default: return fromHSV(z, x, y);
  }
}

void ColorPickerPosition(ColorSelectionMode mode, ColorAlpha color, const ColorHSV & hsv, const ColorLab & lab,
                         float * x, float * y, float * z, float * a) {
  // This is the inverse of ColorPickerMapping. Each case puts back on x, y and z the components
  // the mapping reads from them, with the same scaling; for example, selectR reads red from z, so
  // pz = r here.
  const float r = ((color >> 16) & 0xFF) / 255.0f, g = ((color >> 8) & 0xFF) / 255.0f, b = (color & 0xFF) / 255.0f;
  // Hue, saturation and value come from the kept HSV rather than from color, and likewise Lab. A
  // hue set on a grey colour therefore keeps its place on the plane.
  const float h = (float)(Degrees(hsv) / 360.0), s = hsv.s / 100, v = hsv.v / 100;
  const float l = lab.l / 100, la = (lab.a + 128) / 255, lb = (lab.b + 128) / 255;
  *a = (color >> 24) / 255.0f;
  float px, py, pz;
  switch (mode) {
  case ColorSelectionMode::selectS: px = h, py = v, pz = s; break;
  case ColorSelectionMode::selectV: px = h, py = s, pz = v; break;
  case ColorSelectionMode::selectR: px = b, py = g, pz = r; break;
  case ColorSelectionMode::selectG: px = b, py = r, pz = g; break;
  case ColorSelectionMode::selectB: px = r, py = g, pz = b; break;
  case ColorSelectionMode::selectL: px = la, py = lb, pz = l; break;
  case ColorSelectionMode::selecta: px = lb, py = l, pz = la; break;
  case ColorSelectionMode::selectb: px = la, py = l, pz = lb; break;
  default: px = s, py = v, pz = h;
  }
  /* Lab's a and b reach 128, a hair past the plane's edge: the marker stays on it. */
  *x = Clamp01(px), *y = Clamp01(py), *z = Clamp01(pz);
}

// After leading blanks, reads an optional sign (base 10) or 0x prefix (base 16), then digits up to
// the first other character. Text with no digits gives low. For example, " -300" in 0 to 255 gives
// -300, clamped to 0, and "12abc" in base 10 gives 12.
int64 ColorPickerFieldValue(const char * text, int base, int64 low, int64 high) {
  if (!text) return low;
  const char * p = text;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = false;
  if (base == 10 && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  int64 value = 0;
  bool any = false;
  constexpr int64 ceiling = (int64)1 << 40; /* past every range a field has */
  for (;; p++) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      break;
    any = true;
    // The value saturates at the ceiling, so each step stays below 2^44 and int64 never overflows,
    // however many digits are typed.
    value = std::min(value * base + digit, ceiling);
  }
  if (!any) return low;
  return std::clamp(negative ? -value : value, low, high);
}

void ColorPicker_SyncPlanes(Instance * self) {
  auto * d = P(self);
  float x, y, z, a;
  ColorPickerPosition(d->mode, d->currentColor, d->hsv, d->lab, &x, &y, &z, &a);
  // Besides the mode, only z and alpha feed the XY bitmap's pixels. A change of x or y just moves
  // the marker, so only these two mark the bitmap dirty.
  const bool changed = z != d->planeZ || a != d->alpha;
  d->planeX = x, d->planeY = y, d->planeZ = z, d->alpha = a;
  UpdateFields(self);
  if (changed) d->planeDirty = true;
  Redraw(d->plane);
  Redraw(d->ramp);
  Redraw(d->alphaRamp);
}

void ColorPicker_SelectMode(Instance * self, ColorSelectionMode mode) {
  auto * d = P(self);
  // A new mode changes every pixel of the plane. Choosing the current mode again still resyncs the
  // position and the fields.
  if (mode != d->mode) {
    d->mode = mode;
    d->planeDirty = true;
  }
  ColorPicker_SyncPlanes(self);
}

bool ColorPicker_FieldModified(Instance * self, Instance * field) {
  auto * d = P(self);
  // Returns early for the writes UpdateFields makes and for a null field.
  if (d->updatingFields || !field) return true;
  const char * text = EditBox::contents.Get(field);
  // Each decimal field is read and clamped to its range, so "999" typed in the saturation field
  // becomes 100.
  auto value = [&](int64 low, int64 high) { return (float)ColorPickerFieldValue(text, 10, low, high); };
  // Each rebuild makes RGB from the edited space and recomputes the other spaces, but not that
  // one. The typed component therefore stays as entered instead of coming back through 8-bit RGB.
  const auto rgbFromHSV = [&] {
    SetRGB(d, zovra::gfx::RGBFromHSV(d->hsv));
    SpacesFromRGB(d, false, true, true);
  };
  const auto rgbFromLab = [&] {
    SetRGB(d, zovra::gfx::RGBFromLab(d->lab));
    SpacesFromRGB(d, true, false, true);
  };
  const auto rgbFromCMYK = [&] {
    SetRGB(d, zovra::gfx::RGBFromCMYK(d->cmyk));
    SpacesFromRGB(d, true, true, false);
  };
  auto setByte = [&](int shift) {
    const uint v = (uint)value(0, 255);
    // Replaces one byte of currentColor: for green, "300" clamps to 255 and goes into bits 8 to
    // 15.
    d->currentColor = (d->currentColor & ~(0xFFu << shift)) | (v << shift);
  };
  if (field == d->redField || field == d->greenField || field == d->blueField) {
    setByte(field == d->redField ? 16 : field == d->greenField ? 8 : 0);
    // An RGB byte changes every other space.
    SpacesFromRGB(d, true, true, true);
  } else if (field == d->alphaField) {
    // Alpha alone changes no colour space, so nothing is recomputed.
    setByte(24);
  } else if (field == d->hueField) {
    d->hsv.h = zovra::sys::DegreesToRadians(value(0, 360));
    rgbFromHSV();
  } else if (field == d->satField || field == d->valField) {
    (field == d->satField ? d->hsv.s : d->hsv.v) = value(0, 100);
    rgbFromHSV();
  } else if (field == d->cField || field == d->mField || field == d->yField || field == d->kField) {
    float & component = field == d->cField ? d->cmyk.c : field == d->mField ? d->cmyk.m : field == d->yField ? d->cmyk.y : d->cmyk.k;
    component = value(0, 100);
    rgbFromCMYK();
  } else if (field == d->lField) {
    d->lab.l = value(0, 100);
    rgbFromLab();
  } else if (field == d->aField || field == d->bField) {
    (field == d->aField ? d->lab.a : d->lab.b) = value(-128, 128);
    rgbFromLab();
  } else if (field == d->hexField) {
    const uint32 v = (uint32)ColorPickerFieldValue(text, 16, 0, 0xFFFFFFFFll);
    // Text shorter than seven characters is an RGB value made opaque, so "FF8000" gives
    // 0xFFFF8000. Longer text keeps its top byte as alpha, so "80FF8000" gives alpha 0x80.
    d->currentColor = text && strlen(text) < 7 ? 0xFF000000u | (v & 0xFFFFFF) : v;
    SpacesFromRGB(d, true, true, true);
  } else {
    // A window that is none of the fields leaves everything unchanged.
    return true;
  }
  ColorPicker_SyncPlanes(self);
  return true;
}

bool ColorPlane::Construct(Instance * self) {
  // The planes are made inactive and given a deep border.
  Window::inactive.Set(self, true);
  Window::borderStyle.Set(self, BorderStyle::deep);
  return true;
}
void ColorPlane::Describe(ClassBuilder<ColorPlane> & c) {
  c.Member("dragging", "bool", &Data::dragging);
  c.Override(Window::OnMouseMove, Plane_OnMouseMove);
  c.Override(Window::OnLeftButtonDown, Plane_OnLeftButtonDown);
  c.Override(Window::OnLeftButtonUp, Plane_OnLeftButtonUp);
}

bool ColorXYPlane::Construct(Instance * self) {
  Window::id.Set(self, (int64)ColorPlaneType::xyPlane);
  // The client matches the 256 by 256 bitmap that XYPlane_OnRedraw blits.
  Window::clientSize.Set(self, Size{256, 256});
  Instance * bitmap = zovra::gfx::Bitmap::New();
  if (!bitmap) return false;
  eInstance_IncRef(bitmap);
  // The reference taken here is released by ReleaseHeld in Destruct.
  Of(self)->bitmap = bitmap;
  return true;
}
void ColorXYPlane::Destruct(Instance * self) { ReleaseHeld(Of(self)->bitmap); }
void ColorXYPlane::Describe(ClassBuilder<ColorXYPlane> & c) {
  c.Member("bitmap", "zovra::gfx::Bitmap", &Data::bitmap, privateAccess);
  c.Override(Window::OnCreate, XYPlane_OnCreate);
  c.Override(Window::OnRedraw, XYPlane_OnRedraw);
}

bool ColorZRamp::Construct(Instance * self) {
  Window::id.Set(self, (int64)ColorPlaneType::zRamp);
  Window::clientSize.Set(self, Size{20, 256});
  return true;
}
void ColorZRamp::Describe(ClassBuilder<ColorZRamp> & c) { c.Override(Window::OnRedraw, ZRamp_OnRedraw); }

bool ColorARamp::Construct(Instance * self) {
  Window::id.Set(self, (int64)ColorPlaneType::aRamp);
  Window::clientSize.Set(self, Size{256, 20});
  return true;
}
void ColorARamp::Describe(ClassBuilder<ColorARamp> & c) { c.Override(Window::OnRedraw, ARamp_OnRedraw); }

bool ColorPicker::Construct(Instance * self) {
  auto * d = Of(self);
  // The dialog starts as opaque red in hue mode, with a client height of 275, the height
  // SetHasAlpha uses without alpha.
  d->currentColor = 0xFFFF0000u;
  d->mode = ColorSelectionMode::selectH;
  Window::hasClose.Set(self, true);
  Window::tabCycle.Set(self, true);
  Window::background.Set(self, 0xFF000000u | dialogBackground);
  Window::autoCreate.Set(self, false);
  Window::sizeAnchor.Set(self, SizeAnchor{Size{500, 275}, false, true});
  Window::caption.Set(self, zovra::sys::TranslateDateText("Select a color..."));

  using Mode = ColorSelectionMode;
  d->plane = MakePlane(self, ColorXYPlane::_class, 5, 5);
  d->ramp = MakePlane(self, ColorZRamp::_class, 277, 5);
  d->alphaRamp = MakePlane(self, ColorARamp::_class, 5, 287);
  d->radioH = MakeRadio(self, 312, 10, "H:", Mode::selectH, Alt(KeyCode::h));
  if (d->radioH) Button::checked.Set(d->radioH, true);
  d->radioS = MakeRadio(self, 312, 30, "S:", Mode::selectS, Alt(KeyCode::s));
  d->radioV = MakeRadio(self, 312, 50, "V:", Mode::selectV, Alt(KeyCode::v));
  d->radioR = MakeRadio(self, 312, 80, "R:", Mode::selectR, Alt(KeyCode::r));
  d->radioG = MakeRadio(self, 312, 100, "G:", Mode::selectG, Alt(KeyCode::g));
  d->radioB = MakeRadio(self, 312, 120, "B:", Mode::selectB, Alt(KeyCode::b));
  d->radioL = MakeRadio(self, 405, 10, "L:", Mode::selectL, Alt(KeyCode::l));
  d->radioA = MakeRadio(self, 405, 30, "a:", Mode::selecta, 0);
  d->radioLabB = MakeRadio(self, 405, 50, "b:", Mode::selectb, 0);
  d->hueField = MakeField(self, 350, 10);
  d->hueUnit = MakeLabel(self, 385, 12, "\xC2\xB0");
  d->satField = MakeField(self, 350, 30);
  d->satUnit = MakeLabel(self, 385, 32, "%");
  d->valField = MakeField(self, 350, 50);
  d->valUnit = MakeLabel(self, 385, 52, "%");
  d->redField = MakeField(self, 350, 80);
  d->greenField = MakeField(self, 350, 100);
  d->blueField = MakeField(self, 350, 120);
  d->lField = MakeField(self, 442, 10);
  d->lUnit = MakeLabel(self, 480, 12, "%");
  d->aField = MakeField(self, 442, 30);
  d->bField = MakeField(self, 442, 50);
  // The four CMYK rows differ only in their members, caption, hot key and row, so a table of
  // member pointers builds them in one loop.
  struct Cmyk {
    Instance *Data::*field, *Data::*label, *Data::*unit;
    const char * text;
    uint32 key;
    int y;
  } cmyk[] = {{&Data::cField, &Data::cLabel, &Data::cUnit, "C:", KeyCode::c, 150},
              {&Data::mField, &Data::mLabel, &Data::mUnit, "M:", KeyCode::m, 170},
              {&Data::yField, &Data::yLabel, &Data::yUnit, "Y:", KeyCode::y, 190},
              {&Data::kField, &Data::kLabel, &Data::kUnit, "K:", KeyCode::k, 210}};
  for (const Cmyk & k : cmyk) {
    // Each field gets the caption and an Alt hot key. The label beside it has no text and labels
    // that field.
    Instance * field = d->*k.field = MakeField(self, 350, k.y);
    if (field) {
      Window::caption.Set(field, k.text);
      Window::hotKey.Set(field, Alt(k.key));
    }
    d->*k.label = MakeLabel(self, 332, k.y, nullptr, field);
    d->*k.unit = MakeLabel(self, 385, k.y + 2, "%");
  }
  d->hexField = Own(self, EditBox::New());
  if (d->hexField) {
    Anchor anchor{};
    anchor.top = {AnchorValueType::offset, {80}};
    anchor.right = {AnchorValueType::offset, {10}};
    Window::anchor.Set(d->hexField, anchor);
    Window::size.Set(d->hexField, Size{70, 20});
    // The hex field is anchored to the right edge, 80 pixels from the top, with its label 75
    // pixels further left.
    Window::caption.Set(d->hexField, "0x");
    EditBox::NotifyModified.SetOn(d->hexField, FieldModified);
    d->hexLabel = Own(self, Label::New());
    if (d->hexLabel) {
      Anchor labelAnchor{};
      labelAnchor.top = {AnchorValueType::offset, {80}};
      labelAnchor.right = {AnchorValueType::offset, {85}};
      Window::anchor.Set(d->hexLabel, labelAnchor);
      Label::labeledWindow.Set(d->hexLabel, d->hexField);
    }
  }
  d->alphaField = MakeField(self, 350, 254);
  if (d->alphaField) {
    Window::caption.Set(d->alphaField, "A:");
    Window::hotKey.Set(d->alphaField, Alt(KeyCode::a));
  }
  d->alphaLabel = MakeLabel(self, 332, 254, nullptr, d->alphaField);
  // The preview is a plain window whose drawing is replaced by Preview_OnRedraw; UpdateFields sets
  // its background and opacity.
  d->preview = Own(self, Window::New());
  if (d->preview) {
    Window::anchor.Set(d->preview, At(420, 180));
    Window::clientSize.Set(d->preview, Size{50, 50});
    Window::borderStyle.Set(d->preview, BorderStyle::deep);
    Window::OnRedraw.SetOn(d->preview, Preview_OnRedraw);
  }
  d->okButton = MakeDialogButton(self, "OK", 10, (int64)DialogResult::ok);
  if (d->okButton) Window::isDefault.Set(d->okButton, true);
  d->cancelButton = MakeDialogButton(self, "Cancel", 95, 0);
  if (d->cancelButton) Window::hotKey.Set(d->cancelButton, KeyCode::escape);
  // The alpha controls start with autoCreate off, as SetHasAlpha(false) would leave them.
  for (Instance * w : {d->alphaRamp, d->alphaField, d->alphaLabel})
    if (w) Window::autoCreate.Set(w, false);

  // Every control listed by ZOVRA_COLOR_PICKER_CONTROLS must have been made, or construction
  // fails.
  bool all = true;
#define ZOVRA_COLOR_PICKER_MADE(name) all = all && d->name;
  ZOVRA_COLOR_PICKER_CONTROLS(ZOVRA_COLOR_PICKER_MADE)
#undef ZOVRA_COLOR_PICKER_MADE
  if (!all) return false;
  // The spaces and the plane position are brought into line with the starting colour, and the
  // bitmap is marked for its first build.
  SpacesFromRGB(d, true, true, true);
  ColorPicker_SyncPlanes(self);
  d->planeDirty = true;
  return true;
}

void ColorPicker::Destruct(Instance * self) {
  auto * d = Of(self);
// Drops the reference that Own took on each control.
#define ZOVRA_COLOR_PICKER_RELEASE(name) ReleaseHeld(d->name);
  ZOVRA_COLOR_PICKER_CONTROLS(ZOVRA_COLOR_PICKER_RELEASE)
#undef ZOVRA_COLOR_PICKER_RELEASE
}

void ColorPicker::Describe(ClassBuilder<ColorPicker> & c) {
  c.Member("currentColor", "zovra::gfx::ColorAlpha", &Data::currentColor);
  c.Member("hsv", "zovra::gfx::ColorHSV", &Data::hsv);
  c.Member("cmyk", "zovra::gfx::ColorCMYK", &Data::cmyk);
  c.Member("lab", "zovra::gfx::ColorLab", &Data::lab);
  c.Member("alpha", "float", &Data::alpha);
  c.Member("planeX", "float", &Data::planeX);
  c.Member("planeY", "float", &Data::planeY);
  c.Member("planeZ", "float", &Data::planeZ);
  c.Member("mode", "zovra::gui::dialogs::ColorSelectionMode", &Data::mode);
  c.Member("planeDirty", "bool", &Data::planeDirty);
  c.Member("hasAlpha", "bool", &Data::hasAlpha);
// The controls are registered as private Window members.
#define ZOVRA_COLOR_PICKER_MEMBER(name) c.Member(#name, "zovra::gui::Window", &Data::name, privateAccess);
  ZOVRA_COLOR_PICKER_CONTROLS(ZOVRA_COLOR_PICKER_MEMBER)
#undef ZOVRA_COLOR_PICKER_MEMBER
  c.Member("updatingFields", "bool", &Data::updatingFields, privateAccess);
  c.Override(Window::OnCreate, Picker_OnCreate);
  c.Override(Window::OnRedraw, Picker_OnRedraw);
  // color and hasAlpha go through the setters above, which keep the spaces, the planes and the
  // dialog's height in step.
  c.Property<SetColor, GetColor>(color);
  c.Property<SetHasAlpha, GetHasAlpha>(hasAlpha);
}

bool RegisterColorPickerModule(Module * module) {
  // Registers the mode and plane-type enumerations together with the dialog and its plane classes,
  // all in one call.
  return RegisterRuntimeClasses<ColorSelectionModeClass, ColorPlaneTypeClass, ColorPicker, ColorPlane, ColorXYPlane,
                                ColorZRamp, ColorARamp>(module);
}

}  // namespace zovra::gui::dialogs
