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

}  // namespace

void Update(Instance * self, const Box * region) {
  auto * w = Window::Of(self);
  const bool live = Window::State(self, StateFlags::shown) && !Window::State(self, StateFlags::destroyed);
  if (live && w->display) {
    Instance * root = w->rootWindow;
    auto * first = static_cast<BoxItem *>(w->invalidArea.first);
    if (first && !first->next && Covers(first->box, w->windowArea)) {
      if (root) Window::SetState(root, StateFlags::needsUpdate, true);
      return;
    }
    if ((DisplayFlagsOf(self) & zovra::gfx::displayFlipping) && root && !Window::State(root, StateFlags::needsUpdate)) {
      if (root != self) {
        Update(root, nullptr);
        return;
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
    if (box.right < box.left || box.bottom < box.top || !scratch) return;
    w->invalidArea.UnionBox(box, *scratch);
    for (Instance * child = static_cast<Instance *>(w->children.first); child; child = Window::Of(child)->next) {
      if (Window::State(child, StateFlags::is3D)) continue;
      auto * c = Window::Of(child);
      Box moved = Moved(box, w->absPosition.x - c->absPosition.x, w->absPosition.y - c->absPosition.y);
      if (moved.right < c->windowArea.left || moved.left > c->windowArea.right || moved.bottom < c->windowArea.top ||
          moved.top > c->windowArea.bottom)
        continue;
      Box childRegion = Moved(moved, -c->clientStart.x, -c->clientStart.y);
      Update(child, &childRegion);
    }
    if (root) {
      auto * r = Window::Of(root);
      r->staleBack.UnionBox(Moved(box, w->absPosition.x - r->absPosition.x, w->absPosition.y - r->absPosition.y),
                            *scratch);
    }
  } else if (self == DesktopWindow()) {
    for (Instance * child = static_cast<Instance *>(w->children.first); child; child = Window::Of(child)->next) {
      if (Window::State(child, StateFlags::is3D)) continue;
      if (!region) {
        Update(child, nullptr);
        continue;
      }
      auto * c = Window::Of(child);
      Box moved = Moved(*region, w->absPosition.x - c->absPosition.x, w->absPosition.y - c->absPosition.y);
      Update(child, &moved);
    }
  }
}

void Scroll(Instance * self, int x, int y) {
  auto * w = Window::Of(self);
  const bool seeThrough = Window::Flag(self, WindowBits::drawBehind) && (w->background >> 24) == 0;
  if (!seeThrough && w->display && (DisplayFlagsOf(self) & zovra::gfx::displayScrolling)) {
    w->scrollBoxes.AddBox(Moved(w->clientArea, w->clientStart.x, w->clientStart.y));
    w->pendingScroll.x += x;
    w->pendingScroll.y += y;
  } else {
    Box client = w->clientArea;
    Update(self, &client);
  }
  if (w->rootWindow) Window::SetState(w->rootWindow, StateFlags::needsUpdate, true);
}

void UpdateDecorations(Instance * self) {
  auto * w = Window::Of(self);
  const int left = -w->clientStart.x, top = -w->clientStart.y;
  const int right = w->size.w - w->clientStart.x - 1;
  const Box strips[] = {
      {left, top, right, -1},
      {left, w->clientSize.h, right, w->size.h - w->clientStart.y - 1},
      {left, 0, -1, w->clientSize.h - 1},
      {w->clientSize.w, 0, right, w->clientSize.h - 1},
  };
  for (const Box & strip : strips) Update(self, &strip);
}

}  // namespace zovra::gui
