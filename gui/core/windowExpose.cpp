/* What the interface driver asks of a root's picture: a system paint request served from the back
   buffer, an immediate repaint inside a system move or resize loop, and a copy of the pixels. */
#include <algorithm>

#include "graphics/bitmap.h"
#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"
#include "system/mutex.h"

namespace zovra::gui {

namespace {

// The flags of the display system behind `display`, or 0 when there is no display or no system, so
// every flag test below then reads false and the display counts as not flipping.
uint SystemFlags(Instance * display) {
  Instance * system = display ? zovra::gfx::Display::Of(display)->displaySystem : nullptr;
  return system ? zovra::gfx::DisplaySystem::Of(system)->flags : 0;
}

// Null before the application exists, so each caller here checks the result before using it.
GuiApplication::Data * App() { return guiApp ? GuiApplication::Of(guiApp) : nullptr; }

// True in full-screen mode while the desktop is not active; exposes are dropped in that case.
bool DesktopInactiveFullScreen() {
  auto * g = App();
  return g && g->fullScreenMode && g->desktop && !Window::State(g->desktop, StateFlags::active);
}

/* Collapses a long stale list into its bounding box, so that it stays short after every expose. */
void MergeStaleBoxes(Extent & stale) {
  // The items are counted first; a list of at most MAX_DIRTY_BACK items is left as it is.
  int count = 0;
  for (auto * item = static_cast<BoxItem *>(stale.first); item; item = static_cast<BoxItem *>(item->next)) count++;
  if (count <= MAX_DIRTY_BACK) return;
  auto * first = static_cast<BoxItem *>(stale.first);
  // The box grows to cover each item: items (0,0,9,9) and (20,5,29,14) give (0,0,29,14), which
  // also covers the gap between them.
  Box bounds = first->box;
  for (auto * item = static_cast<BoxItem *>(first->next); item; item = static_cast<BoxItem *>(item->next)) {
    bounds.left = std::min(bounds.left, item->box.left);
    bounds.top = std::min(bounds.top, item->box.top);
    bounds.right = std::max(bounds.right, item->box.right);
    bounds.bottom = std::max(bounds.bottom, item->box.bottom);
  }
  // The list becomes that single box, so a later re-render draws more than was stale in exchange
  // for a short list.
  stale.Empty();
  stale.AddBox(bounds);
}

/* `box` (display coordinates) copied from the back buffer, re-rendering its stale part first.
   The stale list is kept in root-window coordinates; a root the system frames has its back buffer
   shifted by its display offset, so the box is taken into root coordinates before it is used. */
void UpdateFromBackBuffer(Instance * root, const Box & box) {
  auto * r = Window::Of(root);
  // Without a display or scratch extents nothing is copied; returning here comes before
  // StartUpdate, so no EndUpdate is owed.
  if (!r->display || !r->scratchExtents) return;
  Extent * s = r->scratchExtents;
  zovra::gfx::Display_StartUpdate(r->display);
  const Point offset = DisplayOffset(root);
  // The box is moved back by the offset: with offset (4,20), display box (10,30,50,60) becomes
  // (6,10,46,40) in root coordinates.
  const Box inRoot{box.left - offset.x, box.top - offset.y, box.right - offset.x, box.bottom - offset.y};
  const bool stale = Window::State(root, StateFlags::backStale);
  // Only a root marked backStale re-renders first; otherwise its back buffer is copied out as it
  // stands.
  if (stale) {
    Extent part{};
    // The stale part inside the box, returned to display coordinates because ComputePaintAreas
    // takes its restriction in those.
    part.Copy(r->staleBack);
    part.IntersectBox(inRoot);
    part.Offset(offset.x, offset.y);
    r->visibleArea.UnionBox(inRoot, s[0]); /* visible areas are in window coordinates */
    ComputePaintAreas(root, &part);
    part.Empty();
    RenderWindowTree(root, nullptr);
  }
  const Box whole = WholeDisplay(r->display);
  // A flipping display system is given the whole display; any other is updated only over the
  // exposed box.
  zovra::gfx::Display_Update(r->display, SystemFlags(r->display) & zovra::gfx::displayFlipping ? &whole : &box);
  zovra::gfx::Display_EndUpdate(r->display);
  // The rendered box leaves the stale list only after EndUpdate, and the list is then kept short.
  if (stale) {
    r->staleBack.ExcludeBox(inRoot, s[0]);
    MergeStaleBoxes(r->staleBack);
    Window::SetState(root, StateFlags::backStale, false);
  }
}

}  // namespace

// Serves a system paint request for `box` in display coordinates; a window that does not manage
// its display only gets OnRedraw with no box.
void Window_HandleExpose(Instance * self, const Box & box) {
  auto * w = Window::Of(self);
  if (!Window::State(self, StateFlags::manageDisplay)) {
    Window::OnRedraw(self, nullptr);
    return;
  }
  auto * g = App();
  if (!Window::State(self, StateFlags::shown) || !w->display) return;
  // Nothing is drawn while a full-screen desktop is inactive or while the mode is switching.
  if (DesktopInactiveFullScreen() || (g && g->modeSwitching)) return;
  zovra::gfx::Display_Lock(w->display, true);
  // When flipping, the window is fully updated and its root's display repainted; otherwise the
  // exposed box comes from the back buffer.
  if (SystemFlags(w->display) & zovra::gfx::displayFlipping) {
    Window_Update(self, nullptr);
    UpdateDisplay(w->rootWindow ? w->rootWindow : self);
  } else {
    UpdateFromBackBuffer(self, box);
  }
  if (g && g->fullScreenMode) g->cursorUpdate = true;
  zovra::gfx::Display_Unlock(w->display);
}

// Repaints immediately, as a system move or resize loop needs; it does nothing without an
// application or an interface driver.
void Window_RepaintNow(Instance * self, const Box * region) {
  auto * g = App();
  if (!g || !g->driver) return;
  Instance * desktop = g->desktop;
  // In full screen the desktop's display is drawn to; it is presented only when the desktop is
  // active and needs an update or the cursor changed.
  if (g->fullScreenMode) {
    if (!desktop || !Window::Of(desktop)->display) return;
    auto * d = Window::Of(desktop);
    // The display mutex is taken before the display lock and released after the unlock, the
    // reverse order.
    if (d->displayMutex) zovra::sys::Mutex::Wait(d->displayMutex);
    zovra::gfx::Display_Lock(d->display, true);
    Window_Update(self, region);
    if (Window::State(desktop, StateFlags::active) &&
        (Window::State(desktop, StateFlags::needsUpdate) || g->cursorUpdate)) {
      if (SystemFlags(d->display) & zovra::gfx::displayFlipping) Window_Update(desktop, nullptr);
      UpdateDisplay(desktop);
    }
    // Both flags are cleared even when the desktop was inactive and nothing was presented.
    g->cursorUpdate = false;
    Window::SetState(desktop, StateFlags::needsUpdate, false);
    zovra::gfx::Display_Unlock(d->display);
    if (d->displayMutex) zovra::sys::Mutex::Release(d->displayMutex);
    return;
  }
  Instance * root = Window::Of(self)->rootWindow;
  if (!root) return;
  auto * r = Window::Of(root);
  if (r->displayMutex) zovra::sys::Mutex::Wait(r->displayMutex);
  // The display is unlocked at the end only when this lock succeeded.
  const bool locked = r->display && zovra::gfx::Display_Lock(r->display, true);
  Window_Update(self, region);
  // An application waiting for events is woken to present the update itself; otherwise the root is
  // presented here, under waitMutex and the driver's lock.
  if (g->waiting) {
    GuiApplication::SignalEvent(guiApp);
  } else {
    if (g->waitMutex) zovra::sys::Mutex::Wait(g->waitMutex);
    Class * driver = InterfaceDriver();
    if (driver) Interface::Lock(driver, root);
    // A hidden root keeps its needsUpdate flag for a later update.
    if (!Window::Flag(root, WindowBits::hidden) && Window::State(root, StateFlags::needsUpdate)) {
      if (r->display) UpdateDisplay(root);
      Window::SetState(root, StateFlags::needsUpdate, false);
    }
    if (driver) Interface::Unlock(driver, root);
    if (g->waitMutex) zovra::sys::Mutex::Release(g->waitMutex);
  }
  if (locked) zovra::gfx::Display_Unlock(r->display);
  if (r->displayMutex) zovra::sys::Mutex::Release(r->displayMutex);
}

// Copies the window's pixels, or `box` of them, into `bitmap`; with `decorations` the box is in
// window coordinates, otherwise in client coordinates moved by clientStart.
bool Grab(Instance * self, Instance * bitmap, const Box * box, bool decorations) {
  auto * w = Window::Of(self);
  Instance * desktop = DesktopWindow();
  if (!w->display && self != desktop) return false;
  Box area = decorations ? w->windowArea
                         : Box{w->clientArea.left + w->clientStart.x, w->clientArea.top + w->clientStart.y,
                               w->clientArea.right + w->clientStart.x, w->clientArea.bottom + w->clientStart.y};
  Box grab = area;
  if (box) {
    grab = decorations ? *box
                       : Box{box->left + w->clientStart.x, box->top + w->clientStart.y, box->right + w->clientStart.x,
                             box->bottom + w->clientStart.y};
    grab.Clip(&area);
  }
  bool result = false;
  if (w->display) {
    /* Into the back buffer's coordinates, which is where the root keeps the window. */
    const Point offset = DisplayOffset(self);
    grab = {grab.left + offset.x, grab.top + offset.y, grab.right + offset.x, grab.bottom + offset.y};
    // A flipping display is brought up to date first, so the grab reads current pixels.
    if (SystemFlags(w->display) & zovra::gfx::displayFlipping) {
      Instance * root = w->rootWindow ? w->rootWindow : self;
      Window_Update(root, nullptr);
      UpdateDisplay(root);
    }
    // The box is inclusive, so left 0 and right 99 give a width of 100.
    result = zovra::gfx::Display_Grab(w->display, bitmap, grab.left, grab.top, grab.right - grab.left + 1,
                                      grab.bottom - grab.top + 1);
  } else {
    // The desktop without a display: a temporary window is made only to reach a display driver
    // that can grab the screen, then destroyed and released whether or not creation worked.
    Instance * temporary = Window::New();
    if (temporary && Window::Create(temporary)) {
      Instance * display = Window::Of(temporary)->display;
      Instance * system = display ? zovra::gfx::Display::Of(display)->displaySystem : nullptr;
      Class * driver = system ? zovra::gfx::DisplaySystem::Of(system)->driver : nullptr;
      // A box with right below left or bottom below top grabs nothing, and the result stays false.
      if (driver && grab.right >= grab.left && grab.bottom >= grab.top)
        result = zovra::gfx::DisplayDriver::GrabScreen(driver, nullptr, bitmap, grab.left, grab.top,
                                                       grab.right - grab.left + 1, grab.bottom - grab.top + 1);
    }
    if (temporary) {
      Window::Destroy(temporary, 0);
      zovra::com::eInstance_DecRef(temporary);
    }
  }
  // A grabbed bitmap in a format other than 8 or 888 is converted to 888; a failed conversion
  // makes the result false.
  if (result) {
    auto format = zovra::gfx::Bitmap::Of(bitmap)->pixelFormat;
    if (format != zovra::gfx::PixelFormat::pixelFormat8 && format != zovra::gfx::PixelFormat::pixelFormat888)
      result = zovra::gfx::Bitmap_Convert(bitmap, nullptr, zovra::gfx::PixelFormat::pixelFormat888, nullptr);
  }
  return result;
}

}  // namespace zovra::gui
