/* The application's calls into the desktop window and its children.
 *
 * The main loop, the display update, the desktop's position and the mode switch reach the Window
 * class only through these functions.
 */
#include "gui/core/guiLoopInternal.h"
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

void CreateAutoWindows(Instance * app) {
  Instance * desktop = DesktopOf(app);
  if (!desktop) return;
  for (bool again = true; again;) {
    again = false;
    for (Instance * c = static_cast<Instance *>(Window::Of(desktop)->children.first); c; c = Window::Of(c)->next)
      if (Window::State(c, StateFlags::autoCreate) && !Window::State(c, StateFlags::created) && Window::Create(c)) {
        again = true;
        break;
      }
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

void UpdateDesktopDisplay(Instance * app) {
  if (Instance * desktop = DesktopOf(app)) ForEachChild(desktop, [](Instance * c) { UpdateDisplay(c); });
}

bool PlaceDesktop(Instance * app, int x, int y, int w, int h, bool) {
  Instance * desktop = DesktopOf(app);
  if (!desktop) return true;
  auto * d = Window::Of(desktop);
  d->clientStart = {x, y};
  d->size = d->clientSize = {w, h};
  d->windowArea = {0, 0, w - 1, h - 1};
  d->clientArea = d->windowArea;
  return true;
}

void UnloadDesktopGraphics(Instance * app) {
  if (Instance * desktop = DesktopOf(app)) UnloadGraphics(desktop, false);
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
  if (Instance * desktop = DesktopOf(app)) Update(desktop, nullptr);
}

void ApplyWindowSkin(const char * name) { ApplySkin(Window::_class, name, nullptr); }
void UnapplyWindowSkin() { UnapplySkin(Window::_class); }

}  // namespace zovra::gui
