/* Building the program's forms: controls placed by their left and top offsets, sized, captioned
 * and named by labels, each held with one reference by the form that makes it.
 */
#pragma once

#include "gui/controls/label.h"
#include "gui/core/anchor.h"
#include "gui/core/window.h"
#include "graphics/graphicsResources.h"
#include "object/registry/heldReference.h" /* controls are let go with ReleaseHeld */

namespace zovra::app {

/* A new control of `cls` in `parent`, held once, at (x, y) of the parent's client area. */
inline Instance * NewControl(Class * cls, Instance * parent, int x, int y) {
  Instance * control = eInstance_New(cls);
  if (!control) return nullptr;
  eInstance_IncRef(control);
  zovra::gui::Window::parent.Set(control, parent);
  zovra::gui::Anchor anchor{};
  anchor.left = {zovra::gui::AnchorValueType::offset, {x}};
  anchor.top = {zovra::gui::AnchorValueType::offset, {y}};
  zovra::gui::Window::anchor.Set(control, anchor);
  return control;
}

inline void SizeOf(Instance * control, int w, int h) {
  if (control) zovra::gui::Window::size.Set(control, {w, h});
}

/* A label at (x, y) naming `field`, which shows its caption. */
inline Instance * NewFieldLabel(Instance * parent, Instance * field, const char * caption, int x, int y) {
  if (!field) return nullptr;
  zovra::gui::Window::caption.Set(field, caption);
  Instance * label = NewControl(zovra::gui::controls::Label::_class, parent, x, y);
  if (label) zovra::gui::controls::Label::labeledWindow.Set(label, field);
  return label;
}

/* A font of the given face, size in points and weight, for a window's `font`. */
inline Instance * NewFont(const char * face, float points, bool bold, bool underline = false) {
  Instance * font = zovra::gfx::FontResource::New();
  if (!font) return nullptr;
  zovra::gfx::FontResource::faceName.Set(font, face);
  zovra::gfx::FontResource::size.Set(font, points);
  zovra::gfx::FontResource::bold.Set(font, bold);
  zovra::gfx::FontResource::underline.Set(font, underline);
  return font;
}

/* A picture of the resource archive (":name" the program's own). */
inline Instance * NewBitmap(const char * fileName) {
  Instance * bitmap = zovra::gfx::BitmapResource::New();
  if (bitmap) zovra::gfx::BitmapResource::fileName.Set(bitmap, fileName);
  return bitmap;
}

}  // namespace zovra::app
