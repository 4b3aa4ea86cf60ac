/* ToolBar's master, ToolButton's menu item and click, ToolSeparator's drawing, and the module
 * that registers them with ToolTip.
 */
#include "gui/controls/toolBar.h"

#include "graphics/graphicsResources.h"
#include "graphics/surface.h"
#include "gui/controls/menu.h"
#include "gui/controls/toolTip.h"
#include "gui/core/control.h"

namespace zovra {

using gui::Window;
using gui::Anchor;
using gui::AnchorValue;
using sys::Point;
using sys::Size;
using gui::controls::Button;
using gui::controls::MenuItem;
using gui::controls::Stacker;

namespace {

// Builds an anchor side that keeps a fixed distance from the parent's edge; the bar uses 0 on both
// left and right, so it spans its parent's width.
AnchorValue Offset(int distance) {
  AnchorValue v{};
  v.type = gui::AnchorValueType::offset;
  v.distance = distance;
  return v;
}

/* The buttons notify the form, not the bar; the bar's own end buttons stay its own (their
   scroll steps run on the bar). */
void ToolBar_MasterSet(Instance * self) {
  Instance * master = Window::Of(self)->master;
  int steps = 0;
  // The walk stops after gui::maxChainSteps children even if the sibling chain goes on. Children
  // flagged nonClient keep their master, so their actions still reach the bar.
  for (Instance * c = Window::firstChild.Get(self); c && steps < gui::maxChainSteps; c = Window::Of(c)->next, steps++)
    if (!Window::Flag(c, gui::WindowBits::nonClient)) Window::master.Set(c, master);
}

// A click on a tool button becomes a selection of its menu item, sent through
// MenuItem::NotifySelect on behalf of the master. With no valid item at the button's offset, the
// result is false.
bool ToolButton_NotifyClicked(Instance * master, Instance * button, int, int, uint32) {
  Instance * item = ToolButton::MenuItemOf(button);
  if (!item) return false;
  // The item is held so it stays alive while the selection runs.
  HeldInstance held(item);
  return MenuItem::NotifySelect.Through(item, master, item, 0u);
}

void ToolButton_MasterSet(Instance * self) {
  Instance * master = Window::Of(self)->master;
  // Runs on every change of master. Nothing happens until the button names an offset and its
  // master sits in a window tree.
  if (!ToolButton::Of(self)->menuItemPtr || !master || !Window::Of(master)->parent) return;
  // While the ToolBar (a Stacker) is still the master, the offset would be read from the bar's
  // instance. The picture is therefore taken only after ToolBar_MasterSet has passed the form
  // down.
  if (Stacker::_class && eClass_IsDerived(master->_class, Stacker::_class)) return;
  Instance * item = ToolButton::MenuItemOf(self);
  Instance * picture = item ? MenuItem::Of(item)->bitmap : nullptr;
  if (!picture || !gfx::BitmapResource::_class) return;
  using gfx::BitmapResource;
  // The button gets a new resource that copies the item's file name and flags. It does not receive
  // the item's bitmap instance itself.
  Instance * copy = BitmapResource::New();
  if (!copy) return;
  auto * p = BitmapResource::Of(picture);
  BitmapResource::fileName.Set(copy, p->fileName);
  BitmapResource::grayed.Set(copy, BitmapResource::grayed.Get(picture));
  BitmapResource::monochrome.Set(copy, BitmapResource::monochrome.Get(picture));
  BitmapResource::transparent.Set(copy, BitmapResource::transparent.Get(picture));
  BitmapResource::alphaBlend.Set(copy, BitmapResource::alphaBlend.Get(picture));
  BitmapResource::keepData.Set(copy, BitmapResource::keepData.Get(picture));
  Button::bitmap.Set(self, copy);
}

void SetMenuItemPtr(Instance * self, uintptr value) { ToolButton::Of(self)->menuItemPtr = value; }
Instance * GetMenuItem(Instance * self) { return ToolButton::MenuItemOf(self); }

// Draws two vertical lines, dark then white, for an etched look. It then puts back the surface's
// previous foreground colour, so later drawing on the same surface is unaffected.
void ToolSeparator_OnRedraw(Instance *, Instance * surface) {
  if (!surface) return;
  const gfx::Color before = gfx::Surface_GetForeground(surface);
  gfx::Surface_SetForeground(surface, 0xFF555555u);
  gfx::Surface_VLine(surface, 0, 23, 1);
  gfx::Surface_SetForeground(surface, 0xFFFFFFFFu);
  gfx::Surface_VLine(surface, 0, 23, 2);
  gfx::Surface_SetForeground(surface, before);
}

}  // namespace

// Stacks children horizontally with no gap, stretches between the parent's left and right edges,
// and keeps a client height of 32 for the 24-pixel buttons.
bool ToolBar::Construct(Instance * self) {
  Stacker::direction.Set(self, gui::controls::ScrollDirection::horizontal);
  Stacker::gap.Set(self, 0);
  Window::background.Set(self, 0xE5EAF5);
  Window::inactive.Set(self, true);
  Anchor anchor{};
  anchor.left = Offset(0);
  anchor.right = Offset(0);
  Window::anchor.Set(self, anchor);
  Window::clientSize.Set(self, Size{0, 32});
  Window::borderStyle.Set(self, gui::BorderStyle::bevel);
  return true;
}

void ToolBar::Describe(ClassBuilder<ToolBar> & c) { c.Watch(Window::master, ToolBar_MasterSet); }

// Reads a pointer stored menuItemPtr bytes into the master's instance. Example with 8-byte
// pointers: header 24, structSize 64. Offset 56 passes, since it is aligned and 64 - 56 = 8 fits a
// pointer. Offset 60 fails alignment, and 16 falls inside the header.
Instance * ToolButton::MenuItemOf(Instance * self) {
  const uintptr at = Of(self)->menuItemPtr;
  Instance * master = Window::Of(self)->master;
  if (!at || !master || !master->_class) return nullptr;
  const uintptr header = 3 * sizeof(void *);
  const uintptr size = master->_class->structSize > 0 ? (uintptr)master->_class->structSize : 0;
  if (at % alignof(Instance *) || at < header || at > size || size - at < sizeof(Instance *)) return nullptr;
  Instance * item = *reinterpret_cast<Instance **>(reinterpret_cast<byte *>(master) + at);
  // A non-null value that is not a MenuItem is rejected too, so a wrong offset yields null.
  if (!item || !MenuItem::_class || !eInstance_IsDerived(item, MenuItem::_class)) return nullptr;
  return item;
}

// The picture is centred in a transparent 24 x 24 button.
bool ToolButton::Construct(Instance * self) {
  Button::bevelOver.Set(self, true);
  Window::size.Set(self, Size{24, 24});
  Button::opacity.Set(self, 0);
  Button::bitmapAlignment.Set(self, gui::controls::BoxAlignment::center);
  return true;
}

void ToolButton::Describe(ClassBuilder<ToolButton> & c) {
  c.Member("menuItemPtr", "uintptr", &Data::menuItemPtr, privateAccess);
  c.Override(Button::NotifyClicked, ToolButton_NotifyClicked);
  // menuItemPtr can only be set and menuItem only read. The item is looked up through the master
  // each time and never stored on the button.
  c.Property<SetMenuItemPtr, nullptr>(menuItemPtr);
  c.Property<nullptr, GetMenuItem>(menuItem);
  c.Watch(Window::master, ToolButton_MasterSet);
}

// Transparent, so only the lines drawn by ToolSeparator_OnRedraw show.
bool ToolSeparator::Construct(Instance * self) {
  Window::size.Set(self, Size{4, 24});
  Window::opacity.Set(self, 0);
  return true;
}

void ToolSeparator::Describe(ClassBuilder<ToolSeparator> & c) { c.Override(Window::OnRedraw, ToolSeparator_OnRedraw); }

bool RegisterToolBarModule(Module * module) {
  return RegisterRuntimeClasses<ToolTipTextLineClass, ToolTip, ToolBar, ToolButton, ToolSeparator>(module);
}

}  // namespace zovra
