/* The children a window makes for itself: its menu bar, its minimize, maximize and close buttons
 * and its scroll bars. The buttons are made hidden here; the skin places and shows them (a native
 * frame never shows them, but their hot keys still work).
 */
#include <algorithm>

#include "gui/core/key.h"
#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

namespace {

constexpr unichar closeSymbol = 'X', maximizeSymbol = 24, minimizeSymbol = 25, restoreSymbol = 18;

/* The button's master is the window it acts on. */
bool CloseClicked(Instance * self, Instance *, int, int, uint32) {
  Window::Destroy(self, 0);
  return true;
}

bool MaximizeClicked(Instance * self, Instance *, int, int, uint32 mods) {
  bool maximized = Window::Of(self)->state == WindowState::maximized;
  SetWindowState(self, maximized ? WindowState::normal : WindowState::maximized, false, mods);
  return false;
}

bool MinimizeClicked(Instance * self, Instance *, int, int, uint32 mods) {
  if (Window::Of(self)->state == WindowState::minimized) {
    SetWindowState(self, WindowState::normal, false, mods);
  } else {
    SetWindowState(self, WindowState::minimized, false, mods);
    if (Instance * parent = Window::Of(self)->parent) Window::CycleChildren(parent, false, true, false, true);
  }
  return false;
}

/* Where the buttons go: the window itself, or, maximized, the menu bar of the window or of the
   first ancestor with one reached through active clients (a maximized document shows its buttons
   in its frame's menu bar). */
Instance * ButtonPlace(Instance * self) {
  if (Window::Of(self)->state != WindowState::maximized) return self;
  for (Instance * w = self; w; w = Window::Of(w)->parent) {
    if (Instance * bar = Window::Of(w)->menuBar) return bar;
    if (!Window::Flag(w, WindowBits::isActiveClient)) break;
  }
  return self;
}

/* Alt+F4 under the desktop, Ctrl+F4 for a client window, none otherwise. */
Key CloseHotKey(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  if (parent && parent == DesktopWindow()) return (Key)PredefinedKey::altF4;
  if (Window::Flag(self, WindowBits::isActiveClient)) return (Key)PredefinedKey::ctrlF4;
  return 0;
}

using ClickHandler = DecorationButtonCalls::NotifyClickedBody;

/* Keeps one decoration button as wanted at `place`: drops one no longer wanted or elsewhere, makes
   a missing one, then sets its symbol and enabling. */
void SetupButton(Instance * self, Instance *& button, bool wanted, Instance * place, ClickHandler clicked, Key hotKey,
                 unichar symbol, bool enabled) {
  if (Instance * old = button; old && (!wanted || Window::Of(old)->parent != place)) {
    button = nullptr;
    Window::Destroy(old, 0);
  }
  if (!wanted) return;
  const DecorationButtonCalls * buttons = windowControls.decorationButtons;
  if (!buttons) return;
  if (!button) {
    Instance * made = buttons->make(&button, self, place, clicked, hotKey);
    if (!made) return;
    Window::Create(made);
  }
  buttons->setSymbol(button, symbol);
  Window::disabled.Set(button, !enabled);
}

void SetupButtons(Instance * self) {
  auto * w = Window::Of(self);
  const bool hasMaximize = Window::Flag(self, WindowBits::hasMaximize);
  const bool hasMinimize = Window::Flag(self, WindowBits::hasMinimize);
  const bool hasClose = Window::Flag(self, WindowBits::hasClose);
  const bool all = hasMaximize || hasMinimize;
  Instance * place = ButtonPlace(self);
  SetupButton(self, w->closeButton, all || hasClose, place, &CloseClicked, CloseHotKey(self), closeSymbol, hasClose);
  SetupButton(self, w->maximizeButton, all, place, &MaximizeClicked, (Key)PredefinedKey::altEnter,
              w->state == WindowState::maximized ? restoreSymbol : maximizeSymbol, hasMaximize);
  SetupButton(self, w->minimizeButton, all, place, &MinimizeClicked, (Key)PredefinedKey::altM,
              w->state == WindowState::minimized ? restoreSymbol : minimizeSymbol, hasMinimize);
}

/* Makes or destroys one of the window's bars as its flag asks; true when one was made. */
bool SetupBar(Instance * self, bool horizontal) {
  auto * w = Window::Of(self);
  Instance *& bar = horizontal ? w->sbh : w->sbv;
  bool wanted = Window::Flag(self, horizontal ? WindowBits::hasHorzScroll : WindowBits::hasVertScroll);
  if (!wanted) {
    if (Instance * old = bar) {
      bar = nullptr;
      Window::Destroy(old, 0);
    }
    return false;
  }
  if (bar || !windowControls.scrollBars) return false;
  const bool snap = (horizontal ? ScrollFlagsClass::snapX : ScrollFlagsClass::snapY).Get(w->scrollFlags);
  Instance * made = windowControls.scrollBars->make(&bar, self, horizontal, snap, &ScrollBarNotify);
  if (!made) return false;
  Window::Create(made);
  return true;
}

}  // namespace

void MakeMenuBar(Instance * self) {
  auto * w = Window::Of(self);
  if (w->menuBar || !windowControls.menus) return;
  Instance * bar = windowControls.menus->makeMenuBar(&w->menuBar, self, w->menu);
  if (!bar) return;
  Window::Create(bar);
}

void DestroyMenuBar(Instance * self) {
  auto * w = Window::Of(self);
  if (Instance * bar = w->menuBar) {
    w->menuBar = nullptr;
    Window::Destroy(bar, 0);
  }
}

void SetWantsMenuBar(Instance * self, bool value) {
  auto * w = Window::Of(self);
  if (!value) {
    if (Window::State(self, StateFlags::created)) DestroyMenuBar(self);
    return;
  }
  if (!w->menu && windowControls.menus) {
    if (Instance * menu = windowControls.menus->newMenu()) {
      eInstance_IncRef(menu);
      w->menu = menu;
    }
  }
  if (Window::State(self, StateFlags::created)) MakeMenuBar(self);
}

void SetWantsStatusBar(Instance * self, bool value) {
  auto * w = Window::Of(self);
  if (!value) {
    if (Instance * bar = w->statusBar) {
      w->statusBar = nullptr;
      /* A made bar is a child too: it goes with the reference, or it would stay on show unplaced. */
      if (Window::State(bar, StateFlags::created) && !Window::State(bar, StateFlags::destroyed))
        Window::Destroy(bar, 0);
      eInstance_DecRef(bar);
    }
    return;
  }
  if (w->statusBar || !windowControls.statusBars) return;
  Instance * bar = windowControls.statusBars->newBar();
  if (!bar) return;
  eInstance_IncRef(bar);
  w->statusBar = bar;
  Window::parent.Set(bar, self);
  if (Window::State(self, StateFlags::created)) Window::Create(bar);
}

void SetupSystemChildren(Instance * self) {
  auto * w = Window::Of(self);
  Point scroll = w->scroll;
  SetupButtons(self);
  bool made = SetupBar(self, true);
  made = SetupBar(self, false) || made;
  if (made) {
    SetScrollLineStep(self, w->scrollLineStep.x, w->scrollLineStep.y);
    const ScrollBarCalls * bars = windowControls.scrollBars;
    if (w->sbh) bars->setLineStep(w->sbh, std::max(1, w->scrollLineStep.x));
    if (w->sbv) bars->setLineStep(w->sbv, std::max(1, w->scrollLineStep.y));
    RefreshScrollBars(self, true, true);
  }
  Window::UpdateNonClient(self);
  if (made) {
    const ScrollBarCalls * bars = windowControls.scrollBars;
    if (w->sbh) bars->setThumbPosition(w->sbh, scroll.x);
    if (w->sbv) bars->setThumbPosition(w->sbv, scroll.y);
  }
}

}  // namespace zovra::gui
