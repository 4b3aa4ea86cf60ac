/* Showing, hiding and the stacking flag, and the Window menu's commands.
 *
 * Hiding the active window hands the focus to the sibling activated most recently before it
 * (for a client, the most recent client), or takes it away when none is left; hiding the active
 * client names the next one. Showing counts a client again under the lowest free index and
 * activates or flashes the window as its creation asked. stayOnTop moves a window to the top of
 * its siblings, or back down just above the first sibling (most recently activated first) that
 * does not stay on top.
 */
#include <vector>

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

bool Is(Instance * w, const BitField & bit) { return Window::State(w, bit); }
bool Has(Instance * w, const BitField & bit) { return Window::Flag(w, bit); }

Instance * LinkWindow(void * link) {
  return link ? static_cast<Instance *>(static_cast<OldLink *>(link)->data) : nullptr;
}

bool IsClient(Instance * w) { return Has(w, WindowBits::isActiveClient) && !Has(w, WindowBits::nonClient); }

/* Who takes over from `self`, hidden now: walking the parent's activation order back from the
   window's own entry, the first sibling that can be seen (`any`) and, for a client, the first
   client among them (`client`). */
struct Successors {
  Instance *any = nullptr, *client = nullptr;
};
Successors FindSuccessors(Instance * self) {
  Successors found;
  auto * w = Window::Of(self);
  auto & order = Window::Of(w->parent)->orderList;
  OldLink * start = w->orderItem ? w->orderItem : nullptr;
  OldLink * link = start ? start->prev : static_cast<OldLink *>(order.last);
  bool wantClient = IsClient(self);
  for (int n = 0; link && n < order.count; n++, link = link->prev) {
    if (link == start) break;
    Instance * s = LinkWindow(link);
    if (!s || s == self || Has(s, WindowBits::hidden) || Is(s, StateFlags::destroyed) || !Is(s, StateFlags::created))
      continue;
    if (!found.any) found.any = s;
    if (!wantClient || IsClient(s)) {
      found.client = s;
      break;
    }
  }
  return found;
}

void Hide(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  auto * p = Window::Of(parent);
  Instance * interim = guiApp ? GuiApplication::Of(guiApp)->interimWindow : nullptr;
  Window::SetFlag(self, WindowBits::hidden, true);
  if (Has(self, WindowBits::isActiveClient)) {
    p->visibleClientCount--;
    if (w->state == WindowState::minimized) p->minimizedClientCount--;
  }
  if (!Is(self, StateFlags::created)) return SetShown(self, false);
  if (w->rootWindow == self) {
    if (InterfaceDriver()) Interface::SetRootWindowState(InterfaceDriver(), self, (int)w->state, false);
  } else {
    Box area{w->scrolledPosition.x, w->scrolledPosition.y, w->scrolledPosition.x + w->size.w - 1,
             w->scrolledPosition.y + w->size.h - 1};
    if (Has(self, WindowBits::nonClient)) {
      area.left -= p->clientStart.x, area.right -= p->clientStart.x;
      area.top -= p->clientStart.y, area.bottom -= p->clientStart.y;
    }
    Window_Update(parent, &area);
  }
  if (Has(self, WindowBits::modal) && w->master && Window::Of(w->master)->modalSlave == self)
    Window::Of(w->master)->modalSlave = nullptr;
  Successors next = FindSuccessors(self);
  /* A client hands over to a client when there is one, else to whichever sibling came first. */
  Instance * successor = IsClient(self) && next.client ? next.client : next.any;
  Instance * nextClient = IsClient(self) ? next.client : nullptr;
  if (p->activeChild == self || interim == self) {
    eInstance_IncRef(self);
    if (successor)
      ChangeActivation(successor, true, false, false, true, nullptr, nullptr);
    else
      ChangeActivation(self, false, false, false, true, nullptr, nullptr);
    /* Still the active client after the change (the successor is no client): nobody is. */
    if (!Is(self, StateFlags::destroyed) && w->parent == parent && p->activeClient == self) {
      p->activeClient = nullptr;
      MergeMenus(parent, nullptr);
    }
    eInstance_DecRef(self);
  } else if (p->activeClient == self) {
    p->activeClient = nextClient;
    MergeMenus(parent, self);
  }
  if (!Is(self, StateFlags::destroyed)) SetShown(self, false);
}

void Show(Instance * self) {
  auto * w = Window::Of(self);
  Instance * parent = w->parent;
  Window::SetFlag(self, WindowBits::hidden, false);
  if (!Is(self, StateFlags::created)) return;
  SetShown(self, !parent || !Has(parent, WindowBits::hidden));
  if (w->rootWindow == self && InterfaceDriver())
    Interface::SetRootWindowState(InterfaceDriver(), self, (int)w->state, true);
  if (Has(self, WindowBits::modal) && w->master) Window::Of(w->master)->modalSlave = self;
  if (Has(self, WindowBits::isActiveClient) && parent) {
    w->clientIndex = NextClientIndex(parent, self);
    Window::Of(parent)->visibleClientCount++;
    if (w->state == WindowState::minimized) Window::Of(parent)->minimizedClientCount++;
  }
  eInstance_IncRef(self);
  if (w->creationActivation == CreationActivationOption::activate)
    ChangeActivation(self, true, false, true, true, nullptr, nullptr);
  else if (w->creationActivation == CreationActivationOption::flash && !w->designerObject)
    Window::Flash(self);
  if (!Is(self, StateFlags::destroyed)) {
    Window_Update(self, nullptr);
    ConsequentialMouseMove(self, false);
  }
  eInstance_DecRef(self);
}

}  // namespace

int NextClientIndex(Instance * parent, Instance * self) {
  std::vector<bool> taken;
  for (Instance * c = static_cast<Instance *>(Window::Of(parent)->children.first); c; c = Window::Of(c)->next) {
    if (c == self || !Has(c, WindowBits::isActiveClient) || Has(c, WindowBits::hidden)) continue;
    int index = Window::Of(c)->clientIndex;
    /* An index past the number of children can never be the lowest free one. */
    if (index < 0 || index >= Window::Of(parent)->children.count) continue;
    if ((size_t)index >= taken.size()) taken.resize((size_t)index + 1, false);
    taken[(size_t)index] = true;
  }
  size_t i = 0;
  while (i < taken.size() && taken[i]) i++;
  return (int)i;
}

void ShowWindow(Instance * self, bool visible) {
  bool hidden = Has(self, WindowBits::hidden);
  if (!visible && !hidden && Window::Of(self)->parent)
    Hide(self);
  else if (visible && hidden)
    Show(self);
  else
    Window::SetFlag(self, WindowBits::hidden, !visible);
}

void SetStayOnTop(Instance * self, bool value) {
  bool changed = Has(self, WindowBits::stayOnTop) != value;
  Window::SetFlag(self, WindowBits::stayOnTop, value);
  if (!changed || !Is(self, StateFlags::created)) return;
  auto * w = Window::Of(self);
  if (w->rootWindow == self) {
    if (InterfaceDriver()) Interface::OrderRootWindow(InterfaceDriver(), self, value);
    return;
  }
  Instance * parent = w->parent;
  if (!parent) return;
  auto * p = Window::Of(parent);
  if (value) {
    if (p->children.last == self) return;
    p->children.Move(self, p->children.last);
  } else {
    Instance * below = nullptr; /* the sibling to sit just above; none: the bottom */
    if (OldLink * own = w->orderItem) {
      OldLink * link = own;
      for (int n = 0; n < p->orderList.count && link != p->orderList.first; n++) {
        link = link->prev;
        Instance * s = LinkWindow(link);
        if (s && s != self && !Has(s, WindowBits::stayOnTop)) {
          below = s;
          break;
        }
      }
    } else {
      for (Instance * s = static_cast<Instance *>(p->children.last); s; s = Window::Of(s)->previous)
        if (s != self && !Has(s, WindowBits::stayOnTop)) {
          below = s;
          break;
        }
    }
    p->children.Move(self, below);
  }
  Window_Update(self, nullptr);
}

void ActivateVisibleClient(Instance * self, uint64 id) {
  auto * w = Window::Of(self);
  if (!w->activeClient || !Window::Of(w->activeClient)->cycleItem) return;
  OldLink * start = Window::Of(w->activeClient)->cycleItem;
  OldLink * link = start;
  uint64 count = 0;
  /* One lap at most: an id past the visible clients selects nothing. */
  for (int n = 0; link && n < w->cycleList.count; n++) {
    Instance * c = LinkWindow(link);
    if (c && IsClient(c) && Window_GetVisible(c)) {
      if (count == id) {
        ChangeActivation(c, true, true, true, true, nullptr, nullptr);
        break;
      }
      count++;
    }
    link = link->next;
    if (link == start) break;
  }
}

}  // namespace zovra::gui
