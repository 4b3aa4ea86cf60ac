/* What the data widgets' files share: class tests and anchors. */
#pragma once

#include "gui/core/anchor.h"
#include "gui/core/control.h"
#include "gui/core/window.h"
#include "object/form/runtime.h"

namespace zda::widgets {

inline bool IsA(Instance * object, Class * cls) { return object && cls && eClass_IsDerived(object->_class, cls); }

/* A window's life as the toolkit's controls ask of it. */
using zovra::gui::Destroyed;
using zovra::gui::Live;

/* An anchor of offsets; a side given as `none` is left unanchored. */
constexpr int none = -0x7FFFFFFF;
inline zovra::gui::Anchor Offsets(int left, int top, int right, int bottom) {
  using zovra::gui::AnchorValueType;
  zovra::gui::Anchor anchor{};
  auto side = [](int v) {
    zovra::gui::AnchorValue value{};
    if (v != none) value = {AnchorValueType::offset, {v}};
    return value;
  };
  anchor.left = side(left);
  anchor.top = side(top);
  anchor.right = side(right);
  anchor.bottom = side(bottom);
  return anchor;
}

/* A class by name, as the widgets' module sees it. */
inline Class * NamedClass(Class * widget, const char * name) {
  return widget && widget->module ? zovra::com::eSystem_FindClass(widget->module, name) : nullptr;
}

/* The window's master, or its parent when none is set. */
inline Instance * MasterOf(Instance * window) { return window ? zovra::gui::Window::MasterOf(window) : nullptr; }

/* The window's flag of unsaved changes. */
inline void SetModified(Instance * window, bool on) {
  if (window) zovra::gui::Window::modifiedDocument.Set(window, on);
}
inline bool Modified(Instance * window) {
  return window && zovra::gui::Window::modifiedDocument.Get(window);
}

}  // namespace zda::widgets
