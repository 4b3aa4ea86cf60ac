/* A window's place among others: its parent and the parent's lists, its activation lists, its
 * font and its anchor, as their setters change them.
 */
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

OldLink * NewLink(Instance * window) {
  auto * link = static_cast<OldLink *>(eSystem_New0(sizeof(OldLink)));
  link->data = window;
  return link;
}

/* Takes the window's cycle and order items out of its parent's lists and frees them. */
void DropActivationItems(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  if (w->cycleItem) {
    if (parent) Window::Of(parent)->cycleList.Remove(w->cycleItem);
    eSystem_Delete(w->cycleItem);
    w->cycleItem = nullptr;
  }
  if (w->orderItem) {
    if (parent) Window::Of(parent)->orderList.Remove(w->orderItem);
    eSystem_Delete(w->orderItem);
    w->orderItem = nullptr;
  }
}

/* Gives the window new cycle and order items in its parent's lists: the cycle item at the front
   (unless noCycle), the order item just before the parent's active child's, else at the end. */
void AddActivationItems(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  if (!parent) return;
  auto * p = Window::Of(parent);
  if (!Window::Flag(self, WindowBits::noCycle) && !w->cycleItem) {
    w->cycleItem = NewLink(self);
    p->cycleList.Insert(nullptr, w->cycleItem);
  }
  if (!w->orderItem) {
    w->orderItem = NewLink(self);
    OldLink * before = p->activeChild ? Window::Of(p->activeChild)->orderItem : nullptr;
    if (before && before != p->orderList.first)
      p->orderList.Insert(before->prev, w->orderItem);
    else if (before)
      p->orderList.Insert(nullptr, w->orderItem);
    else
      p->orderList.Add(w->orderItem);
  }
}

}  // namespace

bool IsSelfOrAncestor(Instance * ancestor, Instance * self) {
  int steps = 0;
  for (Instance * w = self; w && steps < maxChainSteps; w = Window::Of(w)->parent, steps++)
    if (w == ancestor) return true;
  return false;
}

void SetWindowParent(Instance * self, Instance * parent) {
  auto * w = Window::Of(self);
  if (parent == w->parent) return;
  /* Into itself or one of its descendants: nothing changes. */
  if (parent && IsSelfOrAncestor(self, parent)) return;
  if (Instance * old = w->parent) {
    auto * o = Window::Of(old);
    DropActivationItems(self);
    o->children.Remove(self);
    if (o->activeChild == self) o->activeChild = nullptr;
    if (o->activeClient == self) o->activeClient = nullptr;
  }
  w->parent = parent;
  if (parent) {
    Window::Of(parent)->children.Add(self);
    if (!Window::Flag(self, WindowBits::inactive)) AddActivationItems(self);
  }
}

void SetWindowInactive(Instance * self, bool inactive) {
  auto * w = Window::Of(self);
  bool was = Window::Flag(self, WindowBits::inactive);
  if (inactive && !was) {
    DropActivationItems(self);
    if (Window::State(self, StateFlags::created)) {
      Window::SetState(self, StateFlags::active, false);
      if (Instance * parent = w->parent) {
        auto * p = Window::Of(parent);
        if (p->activeChild == self) p->activeChild = nullptr;
        if (p->activeClient == self) p->activeClient = nullptr;
      }
    }
  } else if (!inactive && was) {
    Window::SetFlag(self, WindowBits::inactive, false);
    AddActivationItems(self);
  }
  Window::SetFlag(self, WindowBits::inactive, inactive);
}

void SetWindowFont(Instance * self, Instance * font) {
  auto * w = Window::Of(self);
  if (font) eInstance_IncRef(font);
  Instance * old = w->assignedFont;
  w->assignedFont = font;
  w->usedFont = font ? font : w->systemFont;
  if (old) eInstance_DecRef(old);
}

void SetWindowAnchor(Instance * self, const WindowAnchor & anchor) {
  auto * w = Window::Of(self);
  w->anchor = anchor;
  w->normalAnchor = anchor;
  if (w->state == WindowState::normal) w->effectiveAnchor = anchor;
  Window::SetState(self, StateFlags::anchored, true);
  ResolveAnchors(self);
  Reposition(self, true, true, true, false, true);
}

/* A parent being created hears of a child given a new size. */
void NotifyChildResized(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  if (!parent || Window::Flag(self, WindowBits::nonClient) || !Window::State(parent, StateFlags::created)) return;
  Window::OnChildResized(parent, self, w->position.x, w->position.y, w->size.w, w->size.h);
}

}  // namespace zovra::gui
