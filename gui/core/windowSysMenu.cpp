/* The system menu: a pop-up of the window commands, each enabled as the window's frame and state
 * allow, and the commands themselves.
 */
#include "gui/core/windowMenuCommands.h"

#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "system/translations.h"

namespace zovra::gui {

namespace {

// The border bits taken out of the window's flags, read as the fixed and sizable tests below.
uint32 Border(Instance * w) { return WindowBits::borderBits.Get(Window::Of(w)->windowFlags); }

struct SysMenuEntry {
  const char * text;
  Key hotKey;
  MenuEntry::NotifySelectBody handler;
  bool disabled;
  // The text is translated when it is added, in the module of the window's class.
  int icon; /* a SkinBitmap, or -1 */
};

/* One item of `menu`, held by the menu alone. */
void AddEntry(Instance * self, Instance * menu, const SysMenuEntry & e, Key accelerator, bool checkable, bool checked,
              bool bold) {
  // The icon is looked up only for a non-negative SkinBitmap, so -1 leaves the entry without one.
  const MenuEntry entry{GetTranslatedString(self->_class->module, e.text, nullptr),
                        e.hotKey,
                        e.handler,
                        e.disabled,
                        e.icon >= 0 ? GetIcon(e.icon) : nullptr,
                        accelerator,
                        checkable,
                        checked,
                        bold};
  windowControls.menus->add(menu, entry);
}

}  // namespace

void Window_ShowSysMenu(Instance * self, int x, int y) {
  const MenuCalls * menus = windowControls.menus;
  // Without a menu module no menu is shown.
  if (!self || Window::State(self, StateFlags::destroyed) || !menus) return;
  auto * w = Window::Of(self);
  const bool fixed = BorderBitsClass::fixed.Get(Border(self));
  const bool sizable = BorderBitsClass::sizable.Get(Border(self));
  const bool hasMaximize = Window::Flag(self, WindowBits::hasMaximize);
  const bool hasMinimize = Window::Flag(self, WindowBits::hasMinimize);
  const WindowState state = w->state;

  Instance * menu = menus->newMenu();
  if (!menu) return;
  // The extra reference keeps the menu alive through adding its entries and popping it up, and the
  // DecRef at the end releases it.
  eInstance_IncRef(menu);
  // Restore is disabled when the window has neither button or is already normal; Move when the
  // border is not fixed or the window is maximized; Size unless the window is sizable and normal;
  // Minimize and Maximize when their button is missing or the window is already in that state.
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
  // Stay On Top is checkable, shows the current stayOnTop flag and is disabled unless the border
  // is fixed.
  AddEntry(self, menu, {"Stay On Top", KeyCode::t, Window_MenuWindowStayOnTop, !fixed, -1}, 0, true,
           Window::Flag(self, WindowBits::stayOnTop), false);
  menus->add(menu, MenuEntry{});
  // Alt+F4 is shown for children of the desktop and Ctrl+F4 for active clients; other windows get
  // no accelerator.
  Key closeKey = w->parent && w->parent == DesktopWindow()            ? (Key)PredefinedKey::altF4
                 : Window::Flag(self, WindowBits::isActiveClient) ? (Key)PredefinedKey::ctrlF4
                                                                      : 0;
  AddEntry(self, menu,
           {"Close", KeyCode::c, Window_MenuWindowClose, !Window::Flag(self, WindowBits::hasClose),
            (int)SkinBitmap::close},
           closeKey, false, false, true);

  Point origin = DesktopWindow() ? Window::Of(DesktopWindow())->position : Point{0, 0};
  // The point becomes relative to the desktop's position plus one, computed in 64 bits before
  // narrowing: x 100 with the desktop at 20 gives 81.
  menus->popUp(self, menu, Point{(int)((int64)x - origin.x + 1), (int)((int64)y - origin.y + 1)});
  eInstance_DecRef(menu);
}

}  // namespace zovra::gui
