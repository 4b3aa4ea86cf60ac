/* Root windows and displays: which windows are roots, their system windows, display systems and
 * displays, the graphics a window tree loads and unloads on them, the resources a window keeps per
 * display system, and the rebuilding of a root's display after the system's settings changed.
 *
 * A root (a child of the desktop outside full screen, or a window with a driver of its own) owns a
 * system window made by the interface driver and a Display on the display system its driver
 * shares among all its roots; every window of its tree draws into that display. The system goes
 * with its last display.
 */
#include "graphics/display.h"
#include "graphics/displayDriver.h"
#include "graphics/displaySystem.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/skin.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowSkin.h"

namespace zovra::gui {

using zovra::gfx::Display;
using zovra::gfx::DisplayDriver;
using zovra::gfx::DisplaySystem;
using zovra::gfx::DisplaySystemResPtr;

namespace {

// Without a GUI application this is false, so every root and display rule below takes its windowed
// branch.
bool FullScreen() { return guiApp && GuiApplication::Of(guiApp)->fullScreenMode; }

/* A window with a driver of its own, different from its parent's. */
bool HasOwnDriver(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  // The driver counts as the window's own only when both the window and its parent have a driver
  // class and the two differ. A window with useDefaultDriver set, or with no parent, never
  // qualifies.
  return w->driverClass && !Window::State(self, StateFlags::useDefaultDriver) && parent &&
         Window::Of(parent)->driverClass && Window::Of(parent)->driverClass != w->driverClass;
}

bool IsRoot(Instance * self) {
  Instance * desktop = DesktopWindow();
  auto * w = Window::Of(self);
  // The desktop is always a root. Outside full screen every direct child of the desktop is one
  // too, and in either mode so is any window with its own driver.
  return self == desktop || (!FullScreen() && w->parent && w->parent == desktop) || HasOwnDriver(self);
}

bool GetsOwnDisplay(Instance * self) {
  Instance * desktop = DesktopWindow();
  // This differs from IsRoot. Outside full screen the desktop is a root but gets no display, and
  // an own-driver window gets none unless it is a desktop child. In full screen only the desktop
  // and own-driver windows get one.
  if (!FullScreen()) return Window::Of(self)->parent == desktop && self != desktop;
  return self == desktop || HasOwnDriver(self);
}

Class * DriverFor(Instance * self) {
  auto * w = Window::Of(self);
  // The window's own driver class wins unless useDefaultDriver is set. Otherwise the driver is
  // looked up by the application's driver name, giving null when there is no application or no
  // name.
  if (w->driverClass && !Window::State(self, StateFlags::useDefaultDriver)) return w->driverClass;
  const char * name = guiApp ? GuiApplication::Of(guiApp)->driver : nullptr;
  return name ? zovra::gfx::GetDisplayDriver(name) : nullptr;
}

Instance * SystemOf(Instance * display) { return display ? Display::Of(display)->displaySystem : nullptr; }

ResPtr * FindResource(Instance * self, Instance * resource) {
  // This is a linear scan that returns the first matching entry. AddResource allows the same
  // resource twice, so later duplicates are found only after earlier ones are removed.
  for (auto * r = static_cast<ResPtr *>(Window::Of(self)->resources.first); r; r = r->next)
    if (r->resource == resource) return r;
  return nullptr;
}

void UnloadEntry(Instance * system, ResPtr * entry) {
  // An entry never loaded is left alone. Clearing loaded lets the loop in LoadGraphics load it
  // again later.
  if (!entry->loaded) return;
  zovra::gfx::DisplaySystem_UnloadResource(system, entry->resource, static_cast<DisplaySystemResPtr *>(entry->loaded));
  entry->loaded = nullptr;
}

/* A window that stops being a root gives up its own display and system window. */
void DropOwnDisplay(Instance * self) {
  auto * w = Window::Of(self);
  if (Instance * display = w->display) {
    Instance * system = SystemOf(display);
    // Every resource is unloaded from the display's system before the display's reference is
    // released.
    for (auto * r = static_cast<ResPtr *>(w->resources.first); system && r; r = r->next) UnloadEntry(system, r);
    w->display = nullptr;
    eInstance_DecRef(display);
    // The shared system is released only once no display is left on it.
    if (system && DisplaySystem::Of(system)->displayCount == 0) eInstance_DecRef(system);
  }
  if (w->systemHandle && InterfaceDriver()) Interface::DestroyRootWindow(InterfaceDriver(), self);
  w->systemHandle = nullptr;
}

void DetermineRootWindow(Instance * self) {
  auto * w = Window::Of(self);
  // A window that was its own root but no longer qualifies gives up its display and system window
  // before anything is reassigned.
  if (w->rootWindow == self && !IsRoot(self)) DropOwnDisplay(self);
  if (IsRoot(self)) {
    w->rootWindow = self;
    w->clipLimit = nullptr;
    // The four scratch extents are allocated once per root and kept across later calls.
    if (!w->scratchExtents) w->scratchExtents = static_cast<Extent *>(eSystem_New0(4 * sizeof(Extent)));
  } else if (Instance * parent = w->parent) {
    auto * p = Window::Of(parent);
    w->rootWindow = p->rootWindow;
    // A non-root takes its parent's root and is clipped to the parent's whole window area if it is
    // nonClient, else to the client area. A parentless non-root keeps its old values.
    w->clipLimit = Window::Flag(self, WindowBits::nonClient) ? &p->windowArea : &p->clientArea;
  }
  // The recursion runs after this window's fields are set, so each child reads its parent's new
  // root.
  for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next) DetermineRootWindow(c);
}

/* The root's own display: system window, display system, display. */
bool CreateOwnDisplay(Instance * self) {
  auto * w = Window::Of(self);
  // This returns early when a display already exists, so repeated calls create nothing twice.
  if (w->display) return true;
  Class * driver = DriverFor(self);
  if (!driver) return false;
  // Printer drivers get no system window.
  if (!DisplayDriver::printer.Get(driver) && !w->systemHandle)
    w->systemHandle = Interface::CreateRootWindow(InterfaceDriver(), self);
  Instance * system = DisplayDriver::displaySystem.Get(driver);
  // The driver's existing system is reused by every root of that driver.
  if (!system) {
    /* The roots of the driver share it; it holds one reference until its last display goes. */
    system = DisplaySystem::New();
    eInstance_IncRef(system);
    if (!zovra::gfx::DisplaySystem_Create(system, DisplayDriver::name.Get(driver), w->systemHandle, FullScreen())) {
      eInstance_DecRef(system);
      return false;
    }
  }
  Instance * display = Display::New();
  eInstance_IncRef(display);
  Display::Of(display)->alphaBlend = Window::State(self, StateFlags::alphaBlend);
  Display::Of(display)->useSharedMemory = Window::State(self, StateFlags::useSharedMemory);
  if (!zovra::gfx::Display_Create(display, system, w->systemHandle)) {
    eInstance_DecRef(display);
    // If the display fails, the system is released only when no other display uses it.
    if (!DisplaySystem::Of(system)->displayCount) eInstance_DecRef(system);
    return false;
  }
  w->display = display;
  return true;
}

bool CreateDisplays(Instance * self) {
  auto * w = Window::Of(self);
  bool ok = true;
  if (GetsOwnDisplay(self))
    ok = CreateOwnDisplay(self);
  else if (self != DesktopWindow() && w->rootWindow)
    w->display = Window::Of(w->rootWindow)->display;
  Instance * acquired = GuiApplication::Of(guiApp)->acquiredWindow;
  // Input is reacquired only when the acquired window lies in this root's tree and this window is
  // that root.
  if (acquired && Window::Of(acquired)->rootWindow == w->rootWindow && w->rootWindow == self)
    Interface::AcquireInput(InterfaceDriver(), self, true);
  for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next)
    if (Window::State(c, StateFlags::created)) ok &= CreateDisplays(c);
  return ok;
}

}  // namespace

bool SetupDisplay(Instance * self) {
  DetermineRootWindow(self);
  Instance * root = Window::Of(self)->rootWindow;
  // Displays are made only when a root exists and is created, unless this window is the root
  // itself.
  if (!root || (root != self && !Window::State(root, StateFlags::created))) return false;
  return CreateDisplays(self);
}

void UnloadGraphics(Instance * self, bool destroyRootWindows) {
  auto * w = Window::Of(self);
  for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next)
    UnloadGraphics(c, destroyRootWindows);
  Instance * display = w->display;
  Instance * system = SystemOf(display);
  if (display) zovra::gfx::Display_Lock(display, false);
  if (display && system) {
    for (auto * r = static_cast<ResPtr *>(w->resources.first); r; r = r->next) UnloadEntry(system, r);
    Window::OnUnloadGraphics(self);
    if (w->rootWindow == self) {
      // A 3D root's display has its width and height zeroed. Its system is also kept even when no
      // display remains.
      if (Window::State(self, StateFlags::is3D)) Display::Of(display)->width = Display::Of(display)->height = 0;
      zovra::gfx::Display_Unlock(display);
      w->display = nullptr;
      eInstance_DecRef(display);
      if (DisplaySystem::Of(system)->displayCount == 0 && !Window::State(self, StateFlags::is3D))
        eInstance_DecRef(system);
    } else {
      zovra::gfx::Display_Unlock(display);
      w->display = nullptr;
    }
  } else if (display) {
    zovra::gfx::Display_Unlock(display);
  }
  Instance * acquired = guiApp ? GuiApplication::Of(guiApp)->acquiredWindow : nullptr;
  if (acquired && Window::Of(acquired)->rootWindow == self) Interface::AcquireInput(InterfaceDriver(), self, false);
  Instance * desktop = DesktopWindow();
  // System windows are destroyed only on request, and only for desktop children or for the desktop
  // in full screen.
  bool underDesktop = w->parent == desktop || (self == desktop && FullScreen());
  if (underDesktop && w->systemHandle && destroyRootWindows && InterfaceDriver()) {
    Interface::DestroyRootWindow(InterfaceDriver(), self);
    w->systemHandle = nullptr;
  }
}

namespace {

void ForgetRoot(Instance * self) {
  auto * w = Window::Of(self);
  // This runs after UnloadGraphics in LeaveDrawnTree, because unloading relies on rootWindow to
  // tell which window owns the display.
  w->rootWindow = nullptr;
  w->clipLimit = nullptr;
  for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next) ForgetRoot(c);
}

}  // namespace

void LeaveDrawnTree(Instance * self) {
  UnloadGraphics(self, false);
  ForgetRoot(self);
}

bool LoadGraphics(Instance * self, bool thisOnly, bool resetAnchors) {
  auto * w = Window::Of(self);
  // Whatever the steps below do to the state, a maximized window is marked maximized again at the
  // end.
  bool wasMaximized = w->state == WindowState::maximized;
  bool ok = true;
  SkinInstance(self);
  Instance * desktop = DesktopWindow();
  // The desktop outside full screen has no display to load into, but its children are still loaded
  // below.
  if (!(self == desktop && !FullScreen())) {
    Window::SetWindowMinimum(self, &w->decorationMinimum.w, &w->decorationMinimum.h);
    Instance * display = w->display;
    Instance * system = SystemOf(display);
    // Without a display and system this returns false at once, and the children are not loaded.
    if (!display || !system) return false;
    zovra::gfx::Display_Lock(display, false);
    if (w->rootWindow == self) zovra::gfx::Display_SetPalette(display, nullptr, true);
    // The entries for the window's own font and its system font are removed outright. They are
    // re-added at the end so AddResource loads them after the other resources.
    for (Instance * font : {w->assignedFont, w->systemFont})
      if (ResPtr * entry = font ? FindResource(self, font) : nullptr) {
        UnloadEntry(system, entry);
        w->resources.Remove(entry);
        eInstance_DecRef(entry->resource);
        eSystem_Delete(entry);
      }
    // The caption font is dropped here and fetched again from the current skin below.
    if (Instance * caption = w->captionFont) {
      w->captionFont = nullptr;
      RemoveResource(self, caption);
    }
    for (auto * r = static_cast<ResPtr *>(w->resources.first); r; r = r->next)
      if (!r->loaded) r->loaded = zovra::gfx::DisplaySystem_LoadResource(system, r->resource);
    if (w->assignedFont) AddResource(self, w->assignedFont);
    if (w->systemFont) AddResource(self, w->systemFont);
    Instance * parent = w->parent;
    // The choice matches ChooseFont. For example, a child of the desktop falls through to its
    // system font, because the desktop has no parent.
    w->usedFont = w->assignedFont                        ? w->assignedFont
                  : parent && Window::Of(parent)->parent ? Window::Of(parent)->usedFont
                                                         : w->systemFont;
    // Watchers are told of the new font so that children following this font re-choose theirs.
    eInstance_FireWatchers(self, Window::font.property);
    Class * skin = guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr;
    if (skin) {
      w->captionFont = Skin::CaptionFont(skin);
      AddResource(self, w->captionFont);
    }
    // If OnLoadGraphics fails, the display is unlocked and the call returns false, so layout and
    // the children are skipped.
    if (!Window::OnLoadGraphics(self)) {
      zovra::gfx::Display_Unlock(display);
      return false;
    }
    zovra::gfx::Display_Unlock(display);
    if (resetAnchors) {
      w->normalAnchor = w->anchor;
      w->normalSizeAnchor = w->sizeAnchor;
    }
    // The position is cleared so ApplyStateLayout recomputes it from the state.
    w->position = {0, 0};
    ApplyStateLayout(self, w->state);
    if (w->rootWindow == self && !Window::Flag(self, WindowBits::hidden))
      Interface::SetRootWindowState(InterfaceDriver(), self, (int)WindowState::normal, true);
    Window_Update(self, nullptr);
  }
  if (!thisOnly) {
    // The menu bar is loaded first and skipped in the child loop, so it is not loaded twice.
    if (w->menuBar) ok &= LoadGraphics(w->menuBar, false, resetAnchors);
    for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next)
      if (c != w->menuBar && Window::State(c, StateFlags::created)) ok &= LoadGraphics(c, false, resetAnchors);
    SetupSystemChildren(self);
    Window::OnApplyGraphics(self);
  }
  if (self == desktop && !FullScreen() && w->activeChild)
    Interface::ActivateRootWindow(InterfaceDriver(), w->activeChild);
  if (wasMaximized) w->state = WindowState::maximized;
  return ok;
}

void AddResource(Instance * self, Instance * resource) {
  if (!resource) return;
  auto * w = Window::Of(self);
  // Duplicates are not checked. Each call adds its own entry and reference, and each needs its own
  // RemoveResource.
  auto * entry = static_cast<ResPtr *>(eSystem_New0(sizeof(ResPtr)));
  eInstance_IncRef(resource);
  entry->resource = resource;
  w->resources.Add(entry);
  Instance * display = w->display;
  // The resource is loaded at once only when the window already has a display with a system.
  // Otherwise LoadGraphics loads it later.
  if (Instance * system = SystemOf(display)) {
    zovra::gfx::Display_Lock(display, false);
    entry->loaded = zovra::gfx::DisplaySystem_LoadResource(system, resource);
    zovra::gfx::Display_Unlock(display);
  }
}

void RemoveResource(Instance * self, Instance * resource) {
  if (!resource) return;
  auto * w = Window::Of(self);
  // Only the first matching entry is removed. A null or absent resource does nothing.
  ResPtr * entry = FindResource(self, resource);
  if (!entry) return;
  Instance * display = w->display;
  if (Instance * system = SystemOf(display); system && entry->loaded) {
    zovra::gfx::Display_Lock(display, false);
    UnloadEntry(system, entry);
    zovra::gfx::Display_Unlock(display);
  }
  w->resources.Remove(entry);
  eInstance_DecRef(entry->resource);
  eSystem_Delete(entry);
}

void SetScrollLineStep(Instance * self, int stepX, int stepY) { Window::Of(self)->scrollLineStep = {stepX, stepY}; }

void SetRootIcon(Instance * self) {
  // Nothing happens when there is no interface driver.
  if (InterfaceDriver()) Interface::SetIcon(InterfaceDriver(), self, Window::Of(self)->icon);
}

Instance * GetIcon(int iconID) {
  Class * skin = guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr;
  // The ID is taken directly as a skin bitmap. Without an application or a skin the result is
  // null.
  return skin ? Skin::GetBitmap(skin, (SkinBitmap)iconID) : nullptr;
}

bool Window::ResetDisplay(Instance * self) {
  if (!guiApp) return false;
  auto * app = GuiApplication::Of(guiApp);
  // A reset is refused in full screen, and while one is already under way, because modeSwitching
  // blocks re-entry.
  if (app->fullScreenMode || app->modeSwitching) return false;
  app->modeSwitching = true;
  UnloadGraphics(self, false);
  // System windows are kept, not destroyed, so the rebuilt displays reuse them. If SetupDisplay
  // fails, LoadGraphics is not called, and the flag is cleared either way.
  bool result = SetupDisplay(self) && LoadGraphics(self, false, false);
  app->modeSwitching = false;
  return result;
}

}  // namespace zovra::gui
