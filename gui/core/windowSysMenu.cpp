/* The system menu: a pop-up of the window commands, each enabled as the window's frame and state
 * allow, and the commands themselves.
 */
#include "gui/core/windowSysMenu.h"

#include "gui/controls/menu.h"
#include "gui/controls/popupMenu.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowModal.h"
#include "system/translations.h"

namespace zovra::gui {

namespace {

using controls::Menu;
using controls::MenuDivider;
using controls::MenuItem;
using controls::PopupMenu;

uint32 Border(Instance * w) { return WindowBits::borderBits.Get(Window::Of(w)->windowFlags); }

struct SysMenuEntry {
  const char * text;
  Key hotKey;
  Menu::NotifySelectBody handler;
  bool disabled;
  int icon; /* a SkinBitmap, or -1 */
};

/* One item of `menu`, held by the menu alone. */
void AddEntry(Instance * self, Instance * menu, const SysMenuEntry & e, Key accelerator, bool checkable, bool checked,
              bool bold) {
  Instance * item = MenuItem::New();
  if (!item) return;
  MenuItem::text.Set(item, GetTranslatedString(self->_class->module, e.text, nullptr));
  MenuItem::hotKey.Set(item, e.hotKey);
  MenuItem::disabled.Set(item, e.disabled);
  if (accelerator) MenuItem::accelerator.Set(item, accelerator);
  if (checkable) {
    MenuItem::checkable.Set(item, true);
    MenuItem::checked.Set(item, checked);
  }
  if (bold) MenuItem::bold.Set(item, true);
  if (e.icon >= 0)
    if (Instance * bitmap = GetIcon(e.icon)) MenuItem::bitmap.Set(item, bitmap);
  eInstance_SetMethod(item, "NotifySelect", reinterpret_cast<void *>(e.handler));
  MenuItem::parent.Set(item, menu);
}

}  // namespace

void ShowSysMenu(Instance * self, int x, int y) {
  if (!self || Window::State(self, StateFlags::destroyed) || !PopupMenu::_class || !Menu::_class) return;
  auto * w = Window::Of(self);
  const bool fixed = BorderBitsClass::fixed.Get(Border(self));
  const bool sizable = BorderBitsClass::sizable.Get(Border(self));
  const bool hasMaximize = Window::Flag(self, WindowBits::hasMaximize);
  const bool hasMinimize = Window::Flag(self, WindowBits::hasMinimize);
  const WindowState state = w->state;

  Instance * menu = Menu::New();
  if (!menu) return;
  eInstance_IncRef(menu);
  const SysMenuEntry entries[] = {
      {"Restore", KeyCode::r, Window_MenuWindowRestore, (!hasMaximize && !hasMinimize) || state == WindowState::normal,
       (int)SkinBitmap::restore},
      {"Move", KeyCode::m, Window_MenuWindowMove, !fixed || state == WindowState::maximized, -1},
      {"Size", KeyCode::s, Window_MenuWindowSize, !sizable || state != WindowState::normal, -1},
      {"Minimize", KeyCode::n, Window_MenuWindowMinimize, !hasMinimize || state == WindowState::minimized,
       (int)SkinBitmap::minimize},
      {"Maximize", KeyCode::x, Window_MenuWindowMaximize, !hasMaximize || state == WindowState::maximized,
       (int)SkinBitmap::maximize},
  };
  for (const SysMenuEntry & e : entries) AddEntry(self, menu, e, 0, false, false, false);
  AddEntry(self, menu, {"Stay On Top", KeyCode::t, Window_MenuWindowStayOnTop, !fixed, -1}, 0, true,
           Window::Flag(self, WindowBits::stayOnTop), false);
  if (Instance * divider = MenuDivider::New()) MenuItem::parent.Set(divider, menu);
  Key closeKey = w->parent && w->parent == DesktopWindow()            ? (Key)PredefinedKey::altF4
                 : Window::Flag(self, WindowBits::isActiveClient) ? (Key)PredefinedKey::ctrlF4
                                                                      : 0;
  AddEntry(self, menu,
           {"Close", KeyCode::c, Window_MenuWindowClose, !Window::Flag(self, WindowBits::hasClose),
            (int)SkinBitmap::close},
           closeKey, false, false, true);

  Instance * popup = PopupMenu::New();
  if (popup) {
    eInstance_IncRef(popup);
    Window::master.Set(popup, self);
    Window::interim.Set(popup, true);
    Point origin = DesktopWindow() ? Window::Of(DesktopWindow())->position : Point{0, 0};
    Window::position.Set(popup, Point{(int)((int64)x - origin.x + 1), (int)((int64)y - origin.y + 1)});
    PopupMenu::menu.Set(popup, menu);
    Window::Create(popup);
    eInstance_DecRef(popup);
  }
  eInstance_DecRef(menu);
}

bool Window_MenuWindowRestore(Instance * self, Instance *, uint32) {
  if (Window::Of(self)->state != WindowState::normal) SetWindowState(self, WindowState::normal, false, 0);
  return true;
}

bool Window_MenuWindowMinimize(Instance * self, Instance *, uint32) {
  if (Window::Flag(self, WindowBits::hasMinimize) && Window::Of(self)->state != WindowState::minimized) {
    SetWindowState(self, WindowState::minimized, false, 0);
    if (Instance * parent = Window::Of(self)->parent) Window::CycleChildren(parent, false, true, false, true);
  }
  return true;
}

bool Window_MenuWindowMaximize(Instance * self, Instance *, uint32) {
  if (Window::Flag(self, WindowBits::hasMaximize) && Window::Of(self)->state != WindowState::maximized)
    SetWindowState(self, WindowState::maximized, false, 0);
  return true;
}

bool Window_MenuWindowMove(Instance * self, Instance * selection, uint32) {
  StartKeyboardMoveSize(self, false, selection != nullptr);
  return true;
}

bool Window_MenuWindowSize(Instance * self, Instance *, uint32) {
  StartKeyboardMoveSize(self, true, true);
  return true;
}

bool Window_MenuWindowStayOnTop(Instance * self, Instance *, uint32) {
  Window::stayOnTop.Set(self, !Window::Flag(self, WindowBits::stayOnTop));
  return true;
}

}  // namespace zovra::gui
