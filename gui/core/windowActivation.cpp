/* Activation: the one operation that moves the keyboard focus.
 *
 * Every window has at most one active child; the chain of active children from the desktop down
 * is the focus. ChangeActivation moves it: it closes open interim windows (pop-ups) the new
 * window does not lie in, asks the window losing and the window gaining activation (each may
 * veto, or stop the whole change), keeps the parent's activeChild and activeClient, asks the
 * interface driver to activate a root's system window, activates the parents and raises the
 * window among its siblings. NotifyActivation tells one window and cascades down its chain of
 * active children, handing the caret over on the way.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/control.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

bool Is(Instance * w, const BitField & bit) { return Window::State(w, bit); }
bool Has(Instance * w, const BitField & bit) { return Window::Flag(w, bit); }
GuiApplication::Data * App() { return GuiApplication::Of(guiApp); }

/* True when `x` is `w` or reached from it by following master (or parent). */
bool IsAmongMasters(Instance * x, Instance * w) {
  int steps = 0;
  for (Instance * m = w; m && steps < maxChainSteps; m = Window::MasterOf(m), steps++)
    if (m == x) return true;
  return false;
}

void SetActive(Instance * w, bool active) {
  Window::SetState(w, StateFlags::active, active);
  if (Is(w, StateFlags::inputAcquired)) AcquireWindowInput(w, active);
}

/* Moves `w` just above its last sibling that is not stayOnTop (to the very top when it is). */
void Raise(Instance * self) {
  auto * w = Window::Of(self);
  auto * p = Window::Of(w->parent);
  Instance * above = nullptr; /* the sibling to go after; null = bottom */
  if (Has(self, WindowBits::stayOnTop)) {
    above = static_cast<Instance *>(p->children.last);
  } else {
    for (Instance * c = static_cast<Instance *>(p->children.last); c; c = Window::Of(c)->previous)
      if (c != self && !Has(c, WindowBits::stayOnTop)) {
        above = c;
        break;
      }
  }
  if (above != self) p->children.Move(self, above);
  Window_Update(self, nullptr);
  if (w->orderItem) {
    p->orderList.Remove(w->orderItem);
    p->orderList.Add(w->orderItem);
  }
}

/* Closes the chain of interim windows from the open one up to (not including) `self`; false
   when one of them refused. */
bool CloseInterims(Instance * self) {
  auto * app = App();
  Instance * i = app->interimWindow;
  if (!i || Has(self, WindowBits::inactive) || IsSelfOrAncestor(i, self) || IsAmongMasters(i, self)) return true;
  bool ok = true;
  int steps = 0;
  while (i && i != self && steps++ < maxChainSteps) {
    Instance * successor = Window::MasterOf(i);
    app->interimWindow = nullptr;
    if (app->caretOwner) Window_UpdateCaret(app->caretOwner);
    bool goOn = true;
    eInstance_IncRef(i);
    if (!NotifyActivation(i, false, self, &goOn, true)) ok = false;
    eInstance_DecRef(i);
    if (!successor || !Has(successor, WindowBits::interim)) break;
    i = successor;
  }
  return ok;
}

bool Activate(Instance * self, bool activateParents, bool raiseInactive, bool activateSystemWindow,
              Instance * skipSystemWindow, Instance * previous) {
  auto * app = App();
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  auto * p = Window::Of(parent);
  bool inactive = Has(self, WindowBits::inactive);
  bool interim = Has(self, WindowBits::interim);
  bool changed = p->activeChild != self;
  bool ok = CloseInterims(self);
  if (!ok) changed = false;
  if (interim) {
    app->interimWindow = self;
    Window_UpdateCaret(self, false, true); /* an interim window shows no caret */
  }
  Instance * d = previous;
  if (changed) {
    Instance * current = p->activeChild;
    bool wasMaximized = current && Window::Of(current)->state == WindowState::maximized && parent != DesktopWindow();
    if (!inactive) {
      if (!interim) {
        d = previous ? previous : current;
        if (d && Is(d, StateFlags::destroyed)) d = nullptr;
        if (d && d != self) {
          bool goOn = true;
          if (!NotifyActivation(d, false, self, &goOn, true)) d = p->activeChild;
          if (!goOn) return false;
        }
      }
      if (p->activeChild != self || interim) {
        bool goOn = true;
        ok = NotifyActivation(self, true, d, &goOn, true);
        if (!ok && !goOn) return false;
      }
    }
    if (Has(self, WindowBits::hasMaximize) && parent != DesktopWindow()) {
      if (wasMaximized) {
        SetWindowState(self, WindowState::maximized, false, 0);
      } else if (w->state != WindowState::maximized) {
        for (Instance * c = static_cast<Instance *>(p->children.first); c; c = Window::Of(c)->next)
          if (c != self && Window::Of(c)->state == WindowState::maximized)
            SetWindowState(c, WindowState::normal, false, 0);
      }
    }
  }
  /* The notices run handlers, which may have destroyed the window or taken it out of its parent. */
  if (Is(self, StateFlags::destroyed) || w->parent != parent) return false;
  if (ok && !inactive && !interim) {
    p->activeChild = self;
    if (!Has(self, WindowBits::nonClient) && !Has(self, WindowBits::hidden) && Has(self, WindowBits::isActiveClient)) {
      Instance * previousClient = p->activeClient;
      p->activeClient = self;
      MergeMenus(parent, previousClient);
    } else if (changed && w->menu && Is(parent, StateFlags::mergeMenus)) {
      /* A control's own menu (an edit box's "Edit") joins the bar while it has the focus. */
      MergeMenus(parent, nullptr);
    }
  }
  if (w->rootWindow == self && !app->fullScreenMode) {
    Instance * blocker = Window::GetModalBlocker(self);
    Instance * t = blocker ? blocker : self;
    if (!Is(t, StateFlags::activating)) {
      Window::SetState(t, StateFlags::activating, true);
      Instance * tParent = Window::Of(t)->parent;
      if (activateSystemWindow && tParent && !Window::Of(tParent)->display && t != skipSystemWindow &&
          InterfaceDriver())
        Interface::ActivateRootWindow(InterfaceDriver(), t);
      Window::SetState(t, StateFlags::activating, false);
    }
  } else if (w->rootWindow != self && activateParents && !Is(parent, StateFlags::active)) {
    ChangeActivation(parent, true, true, raiseInactive, activateSystemWindow, skipSystemWindow, previous);
  }
  if (ok && changed && (!inactive || raiseInactive)) Raise(self);
  return true;
}

bool Deactivate(Instance * self, Instance * previous) {
  auto * app = App();
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  bool interim = Has(self, WindowBits::interim);
  if (parent && !interim && !(Window::Of(parent)->activeChild == self && !Has(self, WindowBits::inactive))) return true;
  if (parent && !interim) {
    auto * p = Window::Of(parent);
    p->activeChild = nullptr;
    if (!Has(self, WindowBits::nonClient) && Has(self, WindowBits::isActiveClient) && p->activeClient == self) {
      p->activeClient = nullptr;
      MergeMenus(parent, self);
    } else if (w->menu && Is(parent, StateFlags::mergeMenus)) {
      MergeMenus(parent, nullptr);
    }
  }
  if (app->interimWindow == self) {
    app->interimWindow = nullptr;
    if (app->caretOwner) Window_UpdateCaret(app->caretOwner);
  }
  bool goOn = true;
  return NotifyActivation(self, false, previous, &goOn, true) && goOn;
}

}  // namespace

bool ChangeActivation(Instance * self, bool active, bool activateParents, bool raiseInactive, bool activateSystemWindow,
                      Instance * skipSystemWindow, Instance * previous) {
  if (!self || !guiApp || Is(self, StateFlags::destroyed) || !Window::Of(self)->parent) return true;
  auto * app = App();
  eInstance_IncRef(self);
  bool result = true;
  if (!active) {
    EndMoving(self);
    result = Deactivate(self, previous);
  } else {
    if (activateParents) {
      auto * w = Window::Of(self);
      bool settled = Window::Of(w->parent)->activeChild == self &&
                     (!app->interimWindow || IsSelfOrAncestor(app->interimWindow, self));
      if (!settled && Window_GetPrivateIsModal(self) && w->master && w->master != w->parent)
        ChangeActivation(w->master, true, true, false, activateSystemWindow, skipSystemWindow, previous);
    }
    if (!Is(self, StateFlags::destroyed))
      result = Activate(self, activateParents, raiseInactive, activateSystemWindow, skipSystemWindow, previous);
  }
  if (result && !Is(self, StateFlags::destroyed)) {
    Window_UpdateDecorations(previous && active ? previous : self);
    if (!(previous && active) && previous) Window_UpdateDecorations(previous);
    if (active && Window::Of(self)->rootWindow != self) ConsequentialMouseMove(self, false);
  }
  eInstance_DecRef(self);
  return result;
}

namespace {

/* The caret column of the current owner is repainted; `self` takes the caret over. */
void TakeCaret(Instance * self) {
  auto * app = App();
  if (Instance * owner = app->caretOwner) {
    auto * o = Window::Of(owner);
    int x = o->caretPosition.x - o->scroll.x, y = o->caretPosition.y - o->scroll.y;
    Box column{x + 1, y, x + 2, y + o->caretSize - 1};
    Window_Update(owner, &column);
  }
  if (Is(self, StateFlags::shown) || !app->caretOwner) app->caretOwner = self;
  Window_UpdateCaret(self);
}

void DropCaret(Instance * self) {
  auto * app = App();
  if (app->caretOwner != self) return;
  Window_UpdateCaret(self, false, true); /* erased while it is still the owner's */
  app->caretOwner = nullptr;
  if (InterfaceDriver()) Interface::SetCaret(InterfaceDriver(), 0, 0, 0);
  app->caretVisible = false;
}

}  // namespace

bool NotifyActivation(Instance * self, bool active, Instance * previous, bool * goOn, bool direct) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  if (!parent) {
    Window::SetState(self, StateFlags::active, active);
  } else if (Has(parent, WindowBits::inactive)) {
    return true;
  } else if (parent == DesktopWindow() || Is(parent, StateFlags::active)) {
    Window::SetState(self, StateFlags::active, active);
  }
  Window_UpdateDecorations(self);
  if (!Window::OnActivate(self, active, previous, goOn, direct) || !*goOn) {
    Window::SetState(self, StateFlags::active, !active);
    return false;
  }
  if (w->master && !Window::NotifyActivate.Through(self, w->master, self, active, previous)) return false;
  if (!parent || parent == DesktopWindow() || Is(parent, StateFlags::active)) {
    SetActive(self, active);
    if (active && w->caretSize) TakeCaret(self);
  } else {
    SetActive(self, false);
  }
  if (!active) DropCaret(self);
  if (!active) {
    Instance * sibling = parent ? Window::Of(parent)->activeChild : nullptr;
    if (!Has(self, WindowBits::interim) && sibling && sibling != self) {
      if (!NotifyActivation(sibling, false, previous, goOn, true) || !*goOn) return false;
    }
    if (Instance * menuBar = w->menuBar) {
      bool menuGoOn = true;
      Window::OnActivate(menuBar, false, nullptr, &menuGoOn, true);
      if (Window::Of(menuBar)->master)
        Window::NotifyActivate.Through(menuBar, Window::Of(menuBar)->master, menuBar, false, nullptr);
    }
  }
  if (Instance * child = w->activeChild) {
    eInstance_IncRef(child);
    bool ok = NotifyActivation(child, active, previous, goOn, false) && *goOn;
    eInstance_DecRef(child);
    return ok;
  }
  return true;
}

}  // namespace zovra::gui
