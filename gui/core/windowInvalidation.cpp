/* Invalidation and scrolling: what a window marks for redrawing, spread to the children it
   covers and gathered on the root, and the scrolls recorded for the next repaint to copy. */
#include "graphics/display.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

uint DisplayFlagsOf(Instance * self) {
  Instance * display = Window::Of(self)->display;
  Instance * system = display ? zovra::gfx::Display::Of(display)->displaySystem : nullptr;
  return system ? zovra::gfx::DisplaySystem::Of(system)->flags : 0;
}

bool Covers(const Box & outer, const Box & inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

Box Moved(Box box, int x, int y) { return {box.left + x, box.top + y, box.right + x, box.bottom + y}; }

/* The root's first scratch extent; every root has them from its display on. */
Extent * Scratch(Instance * root) { return root ? Window::Of(root)->scratchExtents : nullptr; }

Box Invalidate(Instance * self, const Box * region);

/* A copied scroll moves whatever is drawn over the client area too: windows one can see through,
   among the children and among the windows above it up to the root, are drawn again (their
   damage then reaches the scrolled window, which redraws that part instead of copying it). */
void RedrawSeeThroughOver(Instance * self) {
  for (Instance * c = static_cast<Instance *>(Window::Of(self)->children.first); c; c = Window::Of(c)->next)
    if (!Window::IsOpaque(c)) Window_Update(c, nullptr);
  for (Instance * w = self; w && Window::Of(w)->rootWindow != w; w = Window::Of(w)->parent)
    for (Instance * above = Window::Of(w)->next; above; above = Window::Of(above)->next)
      if (!Window::IsOpaque(above)) Invalidate(above, nullptr);
}

}  // namespace

namespace {

/* The invalidation of `self` and of the children the box covers; answers the box added, in window
   coordinates (empty when nothing was added). */
Box Invalidate(Instance * self, const Box * region) {
  const Box none{0, 0, -1, -1};
  auto * w = Window::Of(self);
  const bool live = Window::State(self, StateFlags::shown) && !Window::State(self, StateFlags::destroyed);
  if (live && w->display) {
    Instance * root = w->rootWindow;
    auto * first = static_cast<BoxItem *>(w->invalidArea.first);
    if (first && !first->next && Covers(first->box, w->windowArea)) {
      if (root) Window::SetState(root, StateFlags::needsUpdate, true);
      return none;
    }
    if ((DisplayFlagsOf(self) & zovra::gfx::displayFlipping) && root && !Window::State(root, StateFlags::needsUpdate)) {
      if (root != self) {
        Window_Update(root, nullptr);
        return none;
      }
      region = nullptr;
    }
    if (root) Window::SetState(root, StateFlags::needsUpdate, true);
    Box box = w->windowArea;
    if (region) {
      box = Moved(*region, w->clientStart.x, w->clientStart.y);
      box.Clip(&w->windowArea);
    }
    Extent * scratch = Scratch(root);
    if (box.right < box.left || box.bottom < box.top || !scratch) return none;
    w->invalidArea.UnionBox(box, *scratch);
    for (Instance * child = static_cast<Instance *>(w->children.first); child; child = Window::Of(child)->next) {
      if (Window::State(child, StateFlags::is3D)) continue;
      auto * c = Window::Of(child);
      Box moved = Moved(box, w->absPosition.x - c->absPosition.x, w->absPosition.y - c->absPosition.y);
      if (moved.right < c->windowArea.left || moved.left > c->windowArea.right || moved.bottom < c->windowArea.top ||
          moved.top > c->windowArea.bottom)
        continue;
      Box childRegion = Moved(moved, -c->clientStart.x, -c->clientStart.y);
      Invalidate(child, &childRegion);
    }
    if (root) {
      auto * r = Window::Of(root);
      r->staleBack.UnionBox(Moved(box, w->absPosition.x - r->absPosition.x, w->absPosition.y - r->absPosition.y),
                            *scratch);
    }
    return box;
  } else if (self == DesktopWindow()) {
    for (Instance * child = static_cast<Instance *>(w->children.first); child; child = Window::Of(child)->next) {
      if (Window::State(child, StateFlags::is3D)) continue;
      if (!region) {
        Window_Update(child, nullptr);
        continue;
      }
      auto * c = Window::Of(child);
      Box moved = Moved(*region, w->absPosition.x - c->absPosition.x, w->absPosition.y - c->absPosition.y);
      Window_Update(child, &moved);
    }
  }
  return none;
}

}  // namespace

/* Besides the window and the children the box covers, the windows one can see through above it
   (later siblings of it and of its ancestors up to the root) redraw what they cover of the box:
   what lies under them is drawn again, and their picture over it with it. */
void Window_Update(Instance * self, const Box * region) {
  const Box box = Invalidate(self, region);
  if (box.right < box.left || box.bottom < box.top) return;
  auto * s = Window::Of(self);
  for (Instance * w = self; w && w != s->rootWindow && Window::Of(w)->parent; w = Window::Of(w)->parent)
    for (Instance * above = Window::Of(w)->next; above; above = Window::Of(above)->next) {
      if (Window::IsOpaque(above) || Window::State(above, StateFlags::is3D)) continue;
      auto * a = Window::Of(above);
      const Box moved = Moved(box, s->absPosition.x - a->absPosition.x, s->absPosition.y - a->absPosition.y);
      if (moved.right < a->windowArea.left || moved.left > a->windowArea.right || moved.bottom < a->windowArea.top ||
          moved.top > a->windowArea.bottom)
        continue;
      const Box aboveRegion = Moved(moved, -a->clientStart.x, -a->clientStart.y);
      Invalidate(above, &aboveRegion);
    }
}

void Window_Scroll(Instance * self, int x, int y) {
  auto * w = Window::Of(self);
  const bool seeThrough = Window::Flag(self, WindowBits::drawBehind) && (w->background >> 24) == 0;
  if (!seeThrough && w->display && (DisplayFlagsOf(self) & zovra::gfx::displayScrolling)) {
    w->scrollBoxes.AddBox(Moved(w->clientArea, w->clientStart.x, w->clientStart.y));
    w->pendingScroll.x += x;
    w->pendingScroll.y += y;
    RedrawSeeThroughOver(self);
  } else {
    Box client = w->clientArea;
    Window_Update(self, &client);
  }
  if (w->rootWindow) Window::SetState(w->rootWindow, StateFlags::needsUpdate, true);
}

void Window_UpdateDecorations(Instance * self) {
  auto * w = Window::Of(self);
  const int left = -w->clientStart.x, top = -w->clientStart.y;
  const int right = w->size.w - w->clientStart.x - 1;
  const Box strips[] = {
      {left, top, right, -1},
      {left, w->clientSize.h, right, w->size.h - w->clientStart.y - 1},
      {left, 0, -1, w->clientSize.h - 1},
      {w->clientSize.w, 0, right, w->clientSize.h - 1},
  };
  for (const Box & strip : strips) Window_Update(self, &strip);
}

}  // namespace zovra::gui
