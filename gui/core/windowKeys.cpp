/* Key routing: how one key event from the interface driver reaches exactly one handler.
 *
 * The driver calls Window::KeyMessage on the root that has the system focus. The event then
 * runs a fixed course: the receiver's system-key hook, the menu bar, a keyboard move in
 * progress, the active child and active client (each routing it the same way down its own
 * subtree), Enter to the default control, Tab and F6 cycling, the hot keys the master keeps for
 * its slaves, the receiver's own handler, the scroll-bar keys, the menu bar's shortcuts and,
 * for an interim window, its master's root. Every step may consume the event; a step that
 * consumes it ends the course. Handlers may destroy windows on the way: the receiver is held
 * for the whole course and a destroyed W stops the routing steps.
 *
 * Results follow the handlers' convention: true = not consumed, go on.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

bool Has(Instance * w, const BitField & bit) { return Window::Flag(w, bit); }
bool Is(Instance * w, const BitField & bit) { return Window::State(w, bit); }
bool Fixed(Instance * w) { return BorderBitsClass::fixed.Get(WindowBits::borderBits.Get(Window::Of(w)->windowFlags)); }
bool Minimized(Instance * w) { return Window::Of(w)->state == WindowState::minimized; }

constexpr Key altSpace = KeyModifier::alt | KeyCode::space;
constexpr Key altMinus = KeyModifier::alt | KeyCode::minus;
constexpr Key shiftTab = KeyModifier::shift | KeyCode::tab;
constexpr Key shiftF6 = KeyModifier::shift | KeyCode::f6;

/* Enter (either one) with neither Alt nor Ctrl: the default control's key. */
bool IsPlainEnter(Key key) {
  SmartKey smart = SmartKeyOf(key);
  return KeyCodeOf(smart) == KeyCode::enter && !(smart & (KeyModifier::alt | KeyModifier::ctrl));
}

/* The menu bar's part: a non-Alt key cancels its pending Alt; while it has the focus it takes
   characters and its navigation keys. True when it consumed the event. */
bool RouteToMenuBar(Instance * menuBar, const Window::KeyHandler & method, Key key, unichar ch) {
  SmartKey smart = SmartKeyOf(key);
  Key code = KeyCodeOf(smart);
  if (smart != KeyCode::alt) Window::KeyMessage(menuBar, Window::OnKeyDown, 0, 0);
  if (!MenuBarHasFocus(menuBar)) return false;
  bool consumed = false;
  bool plainChar = ch && !(key & (KeyModifier::alt | KeyModifier::ctrl));
  bool navigation = smart == KeyCode::left || smart == KeyCode::right || smart == KeyCode::up ||
                    smart == KeyCode::down || smart == KeyCode::home || smart == KeyCode::end ||
                    smart == KeyCode::escape || smart == KeyCode::alt;
  (void)code;
  if (plainChar || navigation) {
    Window::KeyMessage(menuBar, method, key, ch);
    consumed = true;
  } else if (&method == &Window::OnKeyDown) {
    Window::OnKeyHit(menuBar, KeyCode::escape, 0);
  }
  if (!MenuBarHasFocus(menuBar) && guiApp && GuiApplication::Of(guiApp)->caretOwner)
    Window_UpdateCaret(GuiApplication::Of(guiApp)->caretOwner);
  return consumed;
}

/* Arrow keys move or size the window being moved from the keyboard, the pointer following. */
void KeyboardMoveStep(Instance * receiver, Key key) {
  auto * app = GuiApplication::Of(guiApp);
  auto * r = Window::Of(receiver);
  bool vertical = key == KeyCode::up || key == KeyCode::down;
  int step = app->textMode ? (vertical ? 16 : 8) : 1;
  int sign = (key == KeyCode::left || key == KeyCode::up) ? -1 : 1;
  int x = r->scrolledPosition.x, y = r->scrolledPosition.y;
  int width = r->size.w, height = r->size.h;
  if (!app->resizing) {
    (vertical ? y : x) += sign * step;
  } else if (vertical) {
    height += sign * step;
    if (app->resizeY) y += sign * step;
  } else {
    width += sign * step;
    if (app->resizeX) x += sign * step;
  }
  int px = (!app->resizing || app->resizeX) ? app->movingLast.x + x - app->positionBefore.x
                                            : app->movingLast.x + width - app->sizeBefore.w;
  int py = (!app->resizing || app->resizeY) ? app->movingLast.y + y - app->positionBefore.y
                                            : app->movingLast.y + height - app->sizeBefore.h;
  if (InterfaceDriver()) Interface::SetMousePosition(InterfaceDriver(), px, py);
  ConsequentialMouseMove(app->windowMoving, true);
}

/* Steps before the children: keyboard move and size, Alt+Space. True when consumed. */
bool RouteMoveKeys(Instance * self, Instance * receiver, const Window::KeyHandler & method, Key key) {
  if (&method != &Window::OnKeyHit && &method != &Window::OnKeyDown) return false;
  auto * app = GuiApplication::Of(guiApp);
  if (key == KeyCode::escape || key == KeyCode::enter || key == KeyCode::keyPadEnter) {
    if (!app->windowMoving || &method != &Window::OnKeyDown) return false;
    EndMoving(app->windowMoving);
    ConsequentialMouseMove(receiver, false);
    return true;
  }
  if (key == KeyCode::up || key == KeyCode::left || key == KeyCode::right || key == KeyCode::down) {
    if (app->windowMoving != receiver) return false;
    KeyboardMoveStep(receiver, key);
    return true;
  }
  if (key == altSpace && Fixed(self)) {
    Window_ShowSysMenu(receiver, Window::Of(self)->absPosition.x, Window::Of(self)->absPosition.y);
    return true;
  }
  return false;
}

/* Enter gives the default control its defaultKey; the active child is saved for the key-up. */
void PressDefaultControl(Instance * self, Instance * receiver, const Window::KeyHandler & method, unichar ch) {
  auto * w = Window::Of(self);
  Instance * control = w->defaultControl;
  Instance * saved = w->activeChild;
  if (saved) eInstance_IncRef(saved);
  if (w->savedActiveChild) eInstance_DecRef(w->savedActiveChild);
  w->savedActiveChild = saved;
  ConsequentialMouseMove(receiver, false);
  if (!Window::State(control, StateFlags::active) &&
      !ChangeActivation(control, true, true, false, true, nullptr, nullptr))
    return;
  if (!Is(control, StateFlags::disabled)) Window::KeyMessage(control, method, KeyCode::defaultKey, ch);
}

/* Tab, Shift+Tab, F6, Shift+F6 and Alt+minus. True when consumed; *stop set when KeyMessage
   must return "not consumed" at once. */
bool RouteCycling(Instance * self, Instance * receiver, const Window::KeyHandler & method, Key key, bool * stop) {
  auto * app = GuiApplication::Of(guiApp);
  auto * w = Window::Of(self);
  if (&method == &Window::OnKeyDown && key == altMinus && Fixed(self)) {
    Window_ShowSysMenu(receiver, w->absPosition.x, w->absPosition.y);
    return true;
  }
  if (Is(self, StateFlags::destroyed) || Minimized(self)) return false;
  if (&method != &Window::OnKeyHit && &method != &Window::OnKeyDown) return false;
  if (key == KeyCode::tab || key == shiftTab) {
    Instance * target = receiver;
    if (receiver == app->interimWindow && w->master && !Has(w->master, WindowBits::interim) &&
        !Has(receiver, WindowBits::tabCycle))
      target = Window::Of(w->master)->parent ? Window::Of(w->master)->parent : receiver;
    if (!app->windowCaptured && Has(target, WindowBits::tabCycle) &&
        Window::CycleChildren(target, key != shiftTab, false, false, true)) {
      ConsequentialMouseMove(target, false);
      return true;
    }
    return false;
  }
  if (key == KeyCode::f6 || key == shiftF6) {
    if (app->windowMoving) return false;
    bool backward = key == shiftF6;
    if (w->parent && w->parent == DesktopWindow() && Window::CycleChildren(w->parent, backward, true, false, true))
      return true;
    if (Has(self, WindowBits::tabCycle)) {
      *stop = true;
      return false;
    }
    return Window::CycleChildren(receiver, backward, true, false, true);
  }
  return false;
}

/* Wheel and Ctrl keys scroll the window's bars. True when consumed. */
bool RouteScrollKeys(Instance * self, Instance * receiver, const Window::KeyHandler & method, Key key) {
  if (&method != &Window::OnKeyDown && &method != &Window::OnKeyHit) return false;
  auto * w = Window::Of(self);
  if (GuiApplication::Of(guiApp)->windowScrolling) return false;
  Key code = KeyCodeOf(key);
  if (code == KeyCode::wheelUp || code == KeyCode::wheelDown) {
    if (!w->sbv) return false;
    bool changed = ScrollBarStep(w->sbv, code == KeyCode::wheelDown, true, key);
    ConsequentialMouseMove(receiver, false);
    return changed;
  }
  constexpr Key ctrl = KeyModifier::ctrl;
  Instance * bar = nullptr;
  bool down = false;
  if (key == (ctrl | KeyCode::up) || key == (ctrl | KeyCode::down)) {
    bar = w->sbv;
    down = key == (ctrl | KeyCode::down);
  } else if (key == (ctrl | KeyCode::pageUp) || key == (ctrl | KeyCode::pageDown)) {
    bar = w->sbh;
    down = key == (ctrl | KeyCode::pageDown);
  }
  if (!bar || !ScrollBarStep(bar, down, false, key)) return false;
  ConsequentialMouseMove(receiver, false);
  return true;
}

/* The routing proper, with the receiver held by the caller. */
bool Route(Instance * self, Instance * receiver, const Window::KeyHandler & method, Key key, unichar ch,
           Instance * masterRoot) {
  auto * app = GuiApplication::Of(guiApp);
  auto * w = Window::Of(self);
  Instance * blocker = Window::GetModalBlocker(receiver);

  const Window::KeyHandler & hook = &method == &Window::OnKeyDown  ? Window::OnSysKeyDown
                                    : &method == &Window::OnKeyHit ? Window::OnSysKeyHit
                                                                   : Window::OnSysKeyUp;
  if (!hook(receiver, key, ch)) return true;

  bool result = true;
  if (!Destroyed(self) && w->menuBar && !Minimized(self) && RouteToMenuBar(w->menuBar, method, key, ch)) result = false;
  if (result && !Destroyed(self) && RouteMoveKeys(self, receiver, method, key)) result = false;

  if (result && !Destroyed(self) && !Minimized(self)) {
    Instance * child = w->activeChild;
    if (child && !Is(child, StateFlags::disabled)) result = Window::KeyMessage(child, method, key, ch);
    Instance * client = w->activeClient;
    Key code = KeyCodeOf(key);
    if (result && !Destroyed(self) && client && client != w->activeChild && !Is(client, StateFlags::disabled) &&
        (key & (KeyModifier::alt | KeyModifier::ctrl)) && code != KeyCode::up && code != KeyCode::left &&
        code != KeyCode::right && code != KeyCode::down)
      result = Window::KeyMessage(client, method, key, ch);
    if (result && !Destroyed(self) && &method == &Window::OnKeyDown && IsPlainEnter(key) && w->defaultControl &&
        !Is(w->defaultControl, StateFlags::disabled)) {
      PressDefaultControl(self, receiver, method, ch);
      result = false;
    }
  }

  if (result && !Destroyed(self) && (!blocker || receiver == DesktopWindow())) {
    bool stop = false;
    if (RouteCycling(self, receiver, method, key, &stop)) result = false;
    if (stop) return true;
  }

  if (result && !Destroyed(self)) {
    if (Minimized(self)) return true;
    if (&method == &Window::OnKeyUp && IsPlainEnter(key) && w->defaultControl && w->savedActiveChild) {
      Instance * saved = w->savedActiveChild;
      if (Window::KeyMessage(w->defaultControl, Window::OnKeyUp, key, ch) && !Destroyed(self) &&
          !Is(saved, StateFlags::destroyed))
        ChangeActivation(saved, true, false, false, true, nullptr, nullptr);
      if (!Destroyed(self) && w->savedActiveChild == saved) {
        w->savedActiveChild = nullptr;
        eInstance_DecRef(saved);
      }
      result = false;
    }
  }

  if (result && !Destroyed(self)) result = Window::ProcessHotKeys(receiver, method, key, ch);

  if (result) {
    if (!Destroyed(self) && !blocker) {
      result = method(receiver, key, ch);
      if (result && !Destroyed(self) && &method == &Window::OnKeyDown) result = Window::OnKeyHit(receiver, key, ch);
      if (result && !Destroyed(self) && RouteScrollKeys(self, receiver, method, key)) result = false;
    }
    if (result && !Destroyed(self) && w->menuBar && !Minimized(self))
      result = Window::KeyMessage(w->menuBar, method, key, ch);
  }

  if (result && Has(self, WindowBits::interim) && masterRoot && masterRoot != self)
    result = Window::KeyMessage(masterRoot, method, key, ch);
  (void)app;
  return result;
}

}  // namespace

bool Window::KeyMessage(Instance * self, const KeyHandler & method, Key key, unichar ch) {
  if (!self || !guiApp) return true;
  auto * app = GuiApplication::Of(guiApp);
  auto * w = Of(self);
  Instance * receiver = (!w->parent && app->interimWindow) ? app->interimWindow : self;
  if (Flag(self, WindowBits::inactive) && receiver == w->rootWindow) return true;
  Instance * masterRoot = w->master ? Of(w->master)->rootWindow : nullptr;
  /* The desktop would route the key down its focus chain, back into this window. */
  if (masterRoot && !Of(masterRoot)->parent) masterRoot = nullptr;
  eInstance_IncRef(receiver);
  if (masterRoot) eInstance_IncRef(masterRoot);
  eInstance_IncRef(self);
  bool result = Route(self, receiver, method, key, ch, masterRoot);
  eInstance_DecRef(self);
  if (masterRoot) eInstance_DecRef(masterRoot);
  eInstance_DecRef(receiver);
  return result;
}

namespace {

/* The hidden close and maximize buttons of a window with system decorations keep their keys. */
bool HiddenSlotUsable(Instance * target) {
  if (!Window::Flag(target, WindowBits::hidden)) return true;
  Instance * owner = Window::Of(target)->parent;
  if (owner && IsPopupMenu(owner)) owner = Window::Of(owner)->parent;
  if (!owner || !Window::Flag(target, WindowBits::nonClient)) return false;
  auto * o = Window::Of(owner);
  return Window::State(owner, StateFlags::nativeDecorations) &&
         (target == o->closeButton || target == o->maximizeButton);
}

/* Delivers a matching hot key to `target`. Sets *matched; true when not consumed. */
bool FireHotKey(Instance * self, Instance * target, const Window::KeyHandler & method, unichar ch) {
  auto * app = GuiApplication::Of(guiApp);
  Instance * previous = Window::Of(self)->activeChild;
  if (previous) eInstance_IncRef(previous);
  eInstance_IncRef(target);
  bool result = false;
  bool nonClient = Window::Flag(target, WindowBits::nonClient);
  bool inactive = Window::Flag(target, WindowBits::inactive);
  bool activated = true;
  if (&method == &Window::OnKeyDown && !nonClient && !inactive)
    activated = ChangeActivation(target, true, true, false, true, nullptr, nullptr);
  if (activated) {
    const Window::KeyHandler & delivered = (nonClient && &method == &Window::OnKeyHit) ? Window::OnKeyDown : method;
    if (Window::KeyMessage(target, delivered, KeyCode::hotKey, ch)) {
      result = inactive ? Window::KeyMessage(target, Window::OnKeyUp, KeyCode::hotKey, ch) : true;
    } else {
      if (previous && !app->interimWindow && !Window::State(previous, StateFlags::destroyed))
        ChangeActivation(previous, true, false, false, false, nullptr, nullptr);
      result = false;
    }
  }
  eInstance_DecRef(target);
  if (previous) eInstance_DecRef(previous);
  return result;
}

}  // namespace

bool Window::ProcessHotKeys(Instance * self, const KeyHandler & method, Key key, unichar ch) {
  if (!self) return true;
  auto * w = Of(self);
  bool keyUp = &method == &OnKeyUp;
  eInstance_IncRef(self);
  bool result = true, goOn = true;
  /* Only a matching slot calls out, and the walk ends there: the list cannot change under it. */
  int steps = 0;
  for (auto * slot = static_cast<HotKeySlot *>(w->hotKeyList.first); slot && goOn && steps < maxChainSteps; steps++) {
    Instance * target = slot->window;
    bool matches = slot->key == key || (keyUp && KeyCodeOf(slot->key) == KeyCodeOf(key));
    if (matches &&
        (State(target, StateFlags::disabled) ||
         (!Flag(target, WindowBits::nonClient) && w->state == WindowState::minimized) || !HiddenSlotUsable(target)))
      matches = false;
    if (matches) {
      result = FireHotKey(self, target, method, ch);
      if (!keyUp || !result) {
        result = false;
        goOn = false;
        break;
      }
      break; /* a key-up nobody consumed: the children's hot keys come next */
    }
    slot = slot->next;
  }
  if (goOn && result && Flag(self, WindowBits::tabCycle) && !State(self, StateFlags::destroyed)) {
    for (Instance * child = static_cast<Instance *>(w->children.first); child; child = Of(child)->next) {
      if (!Flag(child, WindowBits::tabCycle)) continue;
      if (!ProcessHotKeys(child, method, key, ch)) {
        result = false;
        break;
      }
      if (State(self, StateFlags::destroyed) || State(child, StateFlags::destroyed)) break;
    }
  }
  eInstance_DecRef(self);
  return result;
}

}  // namespace zovra::gui
