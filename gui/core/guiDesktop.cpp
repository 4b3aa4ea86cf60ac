/* The application's calls into the desktop window and its children.
 *
 * The main loop, the display update, the desktop's position and the mode switch reach the Window
 * class only through these functions.
 */
#include <cstdio>

#include "graphics/display.h"
#include "gui/core/guiLoopInternal.h"
#include "gui/core/interface.h"
#include "gui/core/window.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowSkin.h"
#include "system/mutex.h"

namespace zovra::gui {

namespace {

Instance * DesktopOf(Instance * app) { return app ? GuiApplication::Of(app)->desktop : nullptr; }

template <typename F>
void ForEachChild(Instance * window, F f) {
  for (Instance * c = static_cast<Instance *>(Window::Of(window)->children.first); c; c = Window::Of(c)->next) f(c);
}

}  // namespace

/* The desktop: the root of every tree, its own root window, created from the start. */
void MakeDesktop(Instance * app) {
  auto * g = GuiApplication::Of(app);
  if (g->desktop) return;
  Instance * desktop = Window::New();
  if (!desktop) return;
  eInstance_IncRef(desktop);
  eInstance_IncRef(desktop);
  g->desktop = desktop;
  auto * d = Window::Of(desktop);
  Window::SetState(desktop, StateFlags::nativeDecorations, false);
  d->background = 255;
  d->rootWindow = desktop;
  d->cursor = GuiApplication::GetCursor(app, 0);
  Window::caption.Set(desktop, g->appName);
  Window::SetState(desktop, StateFlags::shown, true);
  d->position = {0, 0};
  d->displayMutex = zovra::sys::Mutex::New();
  Window::SetState(desktop, StateFlags::created, true);
}

void ReleaseDesktop(Instance * app) {
  auto * g = GuiApplication::Of(app);
  Instance * desktop = g->desktop;
  if (!desktop) return;
  Window::Destroy(desktop, 0);
  g->desktop = nullptr;
  eInstance_DecRef(desktop);
}

void SetDesktopCaption(Instance * app, const char * name) {
  if (Instance * desktop = DesktopOf(app)) Window::caption.Set(desktop, name);
}

/* A creation that fails moves its window in the z-order (to the top), so the walk takes each
   successor before it creates, and holds it meanwhile. */
void CreateAutoWindows(Instance * app) {
  Instance * desktop = DesktopOf(app);
  if (!desktop) return;
  for (bool again = true; again;) {
    again = false;
    Instance * c = static_cast<Instance *>(Window::Of(desktop)->children.first);
    if (c) eInstance_IncRef(c);
    while (c && !again) {
      Instance * next = Window::Of(c)->next;
      if (next) eInstance_IncRef(next);
      if (Window::State(c, StateFlags::autoCreate) && !Window::State(c, StateFlags::created) && Window::Create(c))
        again = true;
      eInstance_DecRef(c);
      c = next;
    }
    if (c) eInstance_DecRef(c);
  }
}

bool AnyTopLevelShown(Instance * app) {
  Instance * desktop = DesktopOf(app);
  bool shown = false;
  if (desktop)
    ForEachChild(desktop,
                 [&](Instance * c) { shown |= Window::State(c, StateFlags::created) && Window::visible.Get(c); });
  return shown;
}

void LockChildDisplays(Instance * app) {
  if (Instance * desktop = DesktopOf(app))
    ForEachChild(desktop, [](Instance * c) {
      if (void * mutex = Window::Of(c)->displayMutex) zovra::sys::Mutex::Wait(mutex);
    });
}

void UnlockChildDisplays(Instance * app) {
  if (Instance * desktop = DesktopOf(app))
    ForEachChild(desktop, [](Instance * c) {
      if (void * mutex = Window::Of(c)->displayMutex) zovra::sys::Mutex::Release(mutex);
    });
}

/* Paints `window` into its display under the display's rendering lock. A display found locked
   already means a paint is under way further up this thread or on another one: a bug, which a
   debug build stops on and a release build reports and paints through. */
static void PaintLocked(Instance * window, Instance * display) {
  const bool locked = zovra::gfx::Display::Of(display)->lockCount > 0;
  ZOVRA_CHECK(!locked, zovra::com::message::displayLockedForRepaint);
  if (locked) fputs("bug\n", stdout);
  zovra::gfx::Display_Lock(display, true);
  UpdateDisplay(window);
  zovra::gfx::Display_Unlock(display);
}

/* Bit 1 of a display's flags: it repaints whole (every update covers the display). */
static bool RepaintsWhole(Instance * display) { return zovra::gfx::Display::flags.Get(display) & 2; }

void UpdateDesktopDisplay(Instance * app) {
  auto * g = GuiApplication::Of(app);
  Instance * desktop = g->desktop;
  if (!desktop) return;
  auto * d = Window::Of(desktop);
  if (g->fullScreenMode && d->display) {
    /* Full screen: the desktop is the one root, cursor included. */
    if (d->displayMutex) zovra::sys::Mutex::Wait(d->displayMutex);
    if (Window::State(desktop, StateFlags::active)) {
      zovra::gfx::Display_Lock(d->display, true);
      if (Window::State(desktop, StateFlags::needsUpdate) || g->cursorUpdate) {
        if (RepaintsWhole(d->display)) Window_Update(desktop, nullptr);
        UpdateDisplay(desktop);
        Window::SetState(desktop, StateFlags::needsUpdate, false);
        g->cursorUpdate = false;
      }
      zovra::gfx::Display_Unlock(d->display);
    }
    if (d->displayMutex) zovra::sys::Mutex::Release(d->displayMutex);
    return;
  }
  ForEachChild(desktop, [g](Instance * c) {
    auto * w = Window::Of(c);
    void * mutex = w->displayMutex;
    if (mutex) zovra::sys::Mutex::Wait(mutex);
    if (Window::visible.Get(c) && Window::State(c, StateFlags::needsUpdate) && g->interfaceDriver) {
      Interface::Lock(g->interfaceDriver, c);
      if (w->display) PaintLocked(c, w->display);
      Window::SetState(c, StateFlags::needsUpdate, false);
      Interface::Unlock(g->interfaceDriver, c);
    }
    if (mutex) zovra::sys::Mutex::Release(mutex);
  });
}

bool PlaceDesktop(Instance * app, int x, int y, int w, int h, bool moveChildren) {
  auto * g = GuiApplication::Of(app);
  Instance * desktop = g->desktop;
  if (!desktop) return true;
  auto * d = Window::Of(desktop);
  const bool sizeChanged = d->size.w != w || d->size.h != h;
  const bool moved = d->clientStart.x != x || d->clientStart.y != y;
  d->clientStart = {x, y};
  d->size = d->clientSize = {w, h};
  d->windowArea = {0, 0, w - 1, h - 1};
  d->clientArea = d->windowArea;
  if ((!sizeChanged && !moved) || !moveChildren) return true;
  Reposition(desktop, true, true, false, false, false);
  /* A maximized native root fills the new area by going normal and back. */
  ForEachChild(desktop, [](Instance * c) {
    if (Window::State(c, StateFlags::nativeDecorations) && Window::Of(c)->rootWindow == c &&
        Window::Of(c)->state == WindowState::maximized) {
      SetWindowState(c, WindowState::normal, false, 0);
      SetWindowState(c, WindowState::maximized, false, 0);
    }
  });
  Instance * display = d->display;
  if (!display) return true;
  bool answer = true;
  zovra::gfx::Display_Lock(display, true);
  if (sizeChanged) {
    answer = zovra::gfx::Display_Resize(display, w, h);
    Window::SetState(desktop, StateFlags::needsUpdate, true);
    if (!RepaintsWhole(display)) Window_Update(desktop, nullptr);
  }
  if (!g->fullScreenMode && !g->modeSwitching) UpdateDisplay(desktop);
  zovra::gfx::Display_Unlock(display);
  return answer;
}

void UnloadDesktopGraphics(Instance * app) {
  if (Instance * desktop = DesktopOf(app)) UnloadGraphics(desktop, true);
}

bool SetupDesktopDisplay(Instance * app) {
  Instance * desktop = DesktopOf(app);
  return !desktop || SetupDisplay(desktop);
}

bool LoadDesktopGraphics(Instance * app, bool resetAnchors) {
  Instance * desktop = DesktopOf(app);
  return !desktop || LoadGraphics(desktop, false, resetAnchors);
}

void ActivateDesktop(Instance * app, bool fullScreen) {
  Instance * desktop = DesktopOf(app);
  if (!desktop) return;
  Window::SetState(desktop, StateFlags::active, true);
  if (fullScreen) Window::Of(desktop)->position = {0, 0};
}

void RepaintDesktop(Instance * app) {
  if (Instance * desktop = DesktopOf(app)) Window_Update(desktop, nullptr);
}

void ApplyWindowSkin(const char * name) { ApplySkin(Window::_class, name, nullptr); }
void UnapplyWindowSkin() { UnapplySkin(Window::_class); }

}  // namespace zovra::gui
