/* A window's place among others: its parent and the parent's lists, its activation lists, its
 * font and its anchor, as their setters change them.
 */
#include "graphics/display.h"
#include "gui/core/guiApplication.h"
#include "gui/core/skin.h"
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

void LeaveParent(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  if (!parent) return;
  DropActivationItems(self);
  Window::Of(parent)->children.Remove(self);
  w->parent = nullptr;
}

bool IsSelfOrAncestor(Instance * ancestor, Instance * self) {
  int steps = 0;
  for (Instance * w = self; w && steps < maxChainSteps; w = Window::Of(w)->parent, steps++)
    if (w == ancestor) return true;
  return false;
}

namespace {
void ChooseFont(Instance * self, Instance * parent);
void ChooseFontUnder(Instance * self, Instance * parent);
}  // namespace

/* The parent's font changed: a window without its own follows it, and is drawn again. */
static void OnParentFont(void * object, void *) {
  auto * self = static_cast<Instance *>(object);
  auto * w = Window::Of(self);
  if (w->assignedFont || !w->parent) return;
  ChooseFontUnder(self, w->parent);
  Window_Update(self, nullptr);
}

void FollowParentFont(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  if (parent) eInstance_Watch(parent, Window::font.property, self, OnParentFont);
}

void StopFollowingParentFont(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  if (parent) eInstance_StopWatching(parent, Window::font.property, self);
}

namespace {

/* The box a child covered in its parent's client coordinates. */
Box CoveredBox(Instance * self, Instance * parent) {
  auto * w = Window::Of(self);
  Box box{w->scrolledPosition.x, w->scrolledPosition.y, w->scrolledPosition.x + w->size.w - 1,
          w->scrolledPosition.y + w->size.h - 1};
  if (Window::Flag(self, WindowBits::nonClient)) {
    Point start = Window::Of(parent)->clientStart;
    box = {box.left - start.x, box.top - start.y, box.right - start.x, box.bottom - start.y};
  }
  return box;
}

/* A created window keeps its place on the screen under its new parent: its anchor's edges are
   rewritten against the new parent's extent. */
Anchor AnchorAgainst(Instance * self, Instance * oldParent, Instance * newParent) {
  auto * w = Window::Of(self);
  auto * p = Window::Of(oldParent);
  auto * n = Window::Of(newParent);
  Anchor a = w->anchor;
  int x = w->position.x + p->absPosition.x + p->clientStart.x - n->absPosition.x - n->clientStart.x;
  int y = w->position.y + p->absPosition.y + p->clientStart.y - n->absPosition.y - n->clientStart.y;
  int width = w->size.w, height = w->size.h;
  bool nonClient = Window::Flag(self, WindowBits::nonClient);
  int pw = nonClient ? n->size.w : n->clientSize.w;
  int ph = nonClient ? n->size.h : n->clientSize.h;
  if (BorderBitsClass::fixed.Get(WindowBits::borderBits.Get(w->windowFlags))) {
    if (n->scrollArea.w && !Window::Flag(self, WindowBits::dontScrollHorz)) pw = n->scrollArea.w;
    if (n->scrollArea.h && !Window::Flag(self, WindowBits::dontScrollVert)) ph = n->scrollArea.h;
  }
  auto near = [](AnchorValue & v, int distance, int extent) {
    if (v.type == AnchorValueType::offset) v.distance = distance;
    if (v.type == AnchorValueType::relative) v.percent = (float)distance / (float)extent;
  };
  near(a.left, x, pw);
  near(a.top, y, ph);
  near(a.right, pw - (x + width), pw);
  near(a.bottom, ph - (y + height), ph);
  auto middle = [](MiddleAnchorValue & m, AnchorValueType near, AnchorValueType far, int start, int size, int extent) {
    int offset = (start + size / 2) - extent / 2;
    if (near == AnchorValueType::none && far == AnchorValueType::none) m.distance = offset;
    if (near == AnchorValueType::middleRelative) m.percent = (float)offset / (float)extent;
  };
  middle(a.horz, a.left.type, a.right.type, x, width, pw);
  middle(a.vert, a.top.type, a.bottom.type, y, height, ph);
  return a;
}

/* Inserts the window above the parent's last child that is not stayOnTop (at the top when it is
   stayOnTop itself). */
void JoinChildren(Instance * self, Instance * parent) {
  auto * p = Window::Of(parent);
  Instance * after = static_cast<Instance *>(p->children.last);
  if (!Window::Flag(self, WindowBits::stayOnTop))
    while (after && Window::Flag(after, WindowBits::stayOnTop)) after = Window::Of(after)->previous;
  p->children.Insert(after, self);
}

/* The font after a move: the window's own, else the new parent's, else a system font. */
void ChooseFont(Instance * self, Instance * parent) {
  auto * w = Window::Of(self);
  if (Instance * systemFont = w->systemFont) {
    RemoveResource(self, systemFont);
    w->systemFont = nullptr;
    eInstance_DecRef(systemFont);
  }
  w->usedFont = w->assignedFont ? w->assignedFont : Window::Of(parent)->parent ? Window::Of(parent)->usedFont : nullptr;
  Class * skin = guiApp ? GuiApplication::Of(guiApp)->currentSkin : nullptr;
  if (!w->usedFont && skin) {
    if (Instance * systemFont = Skin::SystemFont(skin)) {
      eInstance_IncRef(systemFont);
      w->systemFont = systemFont;
      AddResource(self, systemFont);
      w->usedFont = systemFont;
    }
  }
}

/* ... and the windows following this one's font hear of it. */
void ChooseFontUnder(Instance * self, Instance * parent) {
  ChooseFont(self, parent);
  eInstance_FireWatchers(self, Window::font.property);
}

}  // namespace

static void MoveUnder(Instance * self, Instance * parent, Instance * old, bool created);

void SetWindowParent(Instance * self, Instance * parent) {
  auto * w = Window::Of(self);
  Instance * desktop = DesktopWindow();
  if (!parent) parent = desktop;
  if (!parent) return; /* before the desktop exists: only the watchers hear of it */
  /* Into itself or one of its descendants: nothing changes. */
  if (IsSelfOrAncestor(self, parent)) return;
  Instance * old = w->parent;
  if (parent == old) return;
  bool created = Window::State(self, StateFlags::created);
  /* A live window cannot sit under a parent that is not live (Create refuses it): it is taken
     down, and comes back with the parent's creation. */
  bool takenDown = created && parent != desktop && !Window::State(parent, StateFlags::created);
  if (takenDown) {
    eInstance_IncRef(self); /* until the move is done: nobody else may hold it */
    Window::DestroyTree(self, 0);
    Window::SetState(self, StateFlags::createRequested, true);
    created = false;
  }
  MoveUnder(self, parent, old, created);
  if (takenDown) eInstance_DecRef(self);
}

/* The parent setter's move itself (steps 2-7). */
static void MoveUnder(Instance * self, Instance * parent, Instance * old, bool created) {
  auto * w = Window::Of(self);
  Instance * desktop = DesktopWindow();
  if (!w->master || (w->master == old && old == desktop)) Window::master.Set(self, parent);
  bool visibleClient = Window::Flag(self, WindowBits::isActiveClient) && Window_GetVisible(self);
  Anchor anchor = w->anchor;
  if (old) {
    auto * o = Window::Of(old);
    o->children.Remove(self);
    Box covered = CoveredBox(self, old);
    Window_Update(old, &covered);
    if (Window::Flag(self, WindowBits::isDocument)) {
      o->documentCount--;
      w->documentID = NextUntitledNumber(parent);
    }
    if (visibleClient && old != desktop) {
      o->visibleClientCount--;
      if (w->state == WindowState::minimized) o->minimizedClientCount--;
    }
    DropActivationItems(self);
    if (o->activeChild == self) o->activeChild = nullptr;
    if (o->activeClient == self) o->activeClient = nullptr;
    if (created) anchor = AnchorAgainst(self, old, parent);
  }
  JoinChildren(self, parent);
  if (!w->assignedFont) StopFollowingParentFont(self);
  w->parent = parent;
  Window::OnChildAddedOrRemoved(parent, self, false);
  if (!Window::Flag(self, WindowBits::inactive)) AddActivationItems(self);
  if (visibleClient) {
    w->clientIndex = Window::Of(parent)->visibleClientCount++;
    if (w->state == WindowState::minimized) Window::Of(parent)->minimizedClientCount++;
  }
  if (!w->assignedFont) FollowParentFont(self);
  ChooseFontUnder(self, parent);
  /* Under the desktop a created window becomes a root of its own, which the desktop's missing
     display (outside full screen) must not prevent. */
  Instance * newRoot = Window::Of(parent)->rootWindow;
  bool newRootDrawn = (newRoot && Window::Of(newRoot)->display) || (parent == desktop && created);
  if (newRootDrawn && w->rootWindow) {
    /* Always unloaded: a window that becomes a root, or stops being one, changes displays even
       on the same display system. */
    UnloadGraphics(self, false);
    SetupDisplay(self);
    LoadGraphics(self, false, false);
  } else if (w->display) {
    /* No root draws it now (it is not created): kept, the display system's copies of its fonts
       would outlive it, and its root and clip limit would point into the tree it left. */
    LeaveDrawnTree(self);
  }
  w->scrolledPosition.x = -2147483647 - 1;
  bool anchored = Window::State(self, StateFlags::anchored);
  Window::anchor.Set(self, anchor);
  Window::SetState(self, StateFlags::anchored, anchored);
  if (old) Window::OnChildAddedOrRemoved(old, self, true);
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

/* A font of its own stops the window following its parent's; none makes it follow again. The
   font becomes a resource of the window in place of the old one and of any system font. */
void SetWindowFont(Instance * self, Instance * font) {
  auto * w = Window::Of(self);
  const bool created = Window::State(self, StateFlags::created);
  if (created && font && !w->assignedFont) StopFollowingParentFont(self);
  if (created && !font && w->assignedFont) FollowParentFont(self);
  if (font) eInstance_IncRef(font);
  Instance * old = w->assignedFont;
  if (old) RemoveResource(self, old);
  w->assignedFont = font;
  if (font) AddResource(self, font);
  if (font) {
    w->usedFont = font;
    if (Instance * systemFont = w->systemFont) {
      RemoveResource(self, systemFont);
      w->systemFont = nullptr;
      eInstance_DecRef(systemFont);
    }
  } else if (w->parent) {
    ChooseFont(self, w->parent); /* the setter's watchers tell the followers */
  } else {
    w->usedFont = w->systemFont;
  }
  if (old) eInstance_DecRef(old);
  Window_Update(self, nullptr);
}

void SetAnchor(Instance * self, const Anchor & anchor) {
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
