/* Modal blocking and focus cycling.
 *
 * GetModalBlocker answers which modal window keeps input away from a window: the modal slave of
 * any of its masters, or of a window along the active-child chains below them, followed to the
 * innermost modal slave. CycleChildren moves the focus along a parent's cycle list (Tab within a
 * tabCycle group, F6 between clients), passing over windows that cannot take it, going into
 * nested tabCycle groups and, with cycleParents, on into the parent's next group.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

Instance * CreatedModalSlave(Instance * window) {
  Instance * slave = Window::Of(window)->modalSlave;
  return slave && Window::State(slave, StateFlags::created) ? slave : nullptr;
}

Instance * NextMaster(Instance * window) { return Window::MasterOf(window); }

Instance * ItemWindow(void * link) {
  return link ? static_cast<Instance *>(static_cast<OldLink *>(link)->data) : nullptr;
}

}  // namespace

Instance * Window::GetModalBlocker(Instance * self) {
  if (!self || !guiApp) return nullptr;
  auto * app = GuiApplication::Of(guiApp);
  Instance * x = self;
  Instance * result = self;
  Instance * root = Of(self)->rootWindow;
  bool interimRoot = root && Flag(root, WindowBits::interim);
  int steps = 0;
  while (x && steps++ < maxChainSteps) {
    int up = 0;
    for (Instance * m = NextMaster(x); m && up < maxChainSteps; m = NextMaster(m), up++) {
      Instance * slave = CreatedModalSlave(m);
      if (slave && slave != x) x = result = slave;
    }
    if (!interimRoot) {
      int down = 0;
      for (Instance * c = x; c && Of(c)->activeChild && down < maxChainSteps; c = Of(c)->activeChild, down++)
        if (Instance * slave = CreatedModalSlave(c)) {
          result = slave;
          break;
        }
    }
    x = NextMaster(x);
  }
  steps = 0;
  while (Instance * slave = CreatedModalSlave(result)) {
    if (slave == result || steps++ >= maxChainSteps) break;
    result = slave;
  }
  if (result == self || self == app->interimWindow || IsSelfOrAncestor(result, self)) return nullptr;
  return result;
}

namespace {

/* The cycle list neighbour of `link` in the chosen direction; backward is towards `prev`. */
OldLink * Step(OldLink * link, bool backward) { return backward ? link->prev : link->next; }

bool PassedOverInSearch(Instance * candidate, Instance * activeChild, bool clientOnly) {
  if (Window::State(candidate, StateFlags::disabled) || !Window::State(candidate, StateFlags::created) ||
      Window::Flag(candidate, WindowBits::hidden))
    return true;
  if (clientOnly && !Window::Flag(candidate, WindowBits::isActiveClient)) return true;
  return Window::GetModalBlocker(candidate) == activeChild;
}

bool PassedOverToEnd(Instance * candidate, Instance * activeChild) {
  return Window::State(candidate, StateFlags::disabled) || Window::Flag(candidate, WindowBits::inactive) ||
         !Window::State(candidate, StateFlags::created) || Window::Flag(candidate, WindowBits::nonClient) ||
         Window::Flag(candidate, WindowBits::hidden) || Window::GetModalBlocker(candidate) == activeChild;
}

/* Brings `q` into view in `w` through its scroll bars. */
void ScrollIntoView(Instance * w, Instance * q) {
  auto * p = Window::Of(w);
  auto * c = Window::Of(q);
  if (p->sbh && !Window::Flag(q, WindowBits::dontScrollHorz)) {
    if (c->scrolledPosition.x < 0)
      ScrollBarSetPosition(p->sbh, p->scroll.x + c->scrolledPosition.x);
    else if (c->scrolledPosition.x + c->size.w > p->clientSize.w)
      ScrollBarSetPosition(p->sbh, p->scroll.x + c->scrolledPosition.x + c->size.w - p->clientSize.w);
  }
  if (p->sbv && !Window::Flag(q, WindowBits::dontScrollVert)) {
    if (c->scrolledPosition.y < 0)
      ScrollBarSetPosition(p->sbv, p->scroll.y + c->scrolledPosition.y);
    else if (c->scrolledPosition.y + c->size.h > p->clientSize.h)
      ScrollBarSetPosition(p->sbv, p->scroll.y + c->scrolledPosition.y + c->size.h - p->clientSize.h);
  }
}

}  // namespace

bool Window::CycleChildren(Instance * self, bool backward, bool clientOnly, bool tabCycleOnly, bool cycleParents) {
  auto * w = Of(self);
  Instance * active = w->activeChild;
  if (!active || !Of(active)->cycleItem) return false;
  OldLink * start = Of(active)->cycleItem;
  if (!clientOnly) {
    void * end = backward ? w->cycleList.first : w->cycleList.last;
    OldLink * link = start;
    int guard = 0;
    while (guard++ <= w->cycleList.count) {
      if (link == end) {
        if (!cycleParents) return false;
        if (w->parent && CycleChildren(w->parent, backward, false, true, true)) return true;
        break;
      }
      link = Step(link, backward);
      if (!link || !PassedOverToEnd(ItemWindow(link), active)) break;
    }
  }
  if (tabCycleOnly && !Flag(self, WindowBits::tabCycle)) return false;

  bool result = false;
  Instance * parent = self;
  OldLink * link = start;
  int guard = 0;
  while (guard++ < maxChainSteps) {
    auto * p = Of(parent);
    Instance * current = p->activeChild;
    Instance * found = nullptr;
    for (int n = 0; n <= p->cycleList.count; n++) {
      link = link ? Step(link, backward) : nullptr;
      if (!link) break;
      Instance * candidate = ItemWindow(link);
      if (candidate == current) return result;
      if (!PassedOverInSearch(candidate, current, clientOnly)) {
        found = candidate;
        break;
      }
    }
    if (!found) return result;
    Instance * blocker = GetModalBlocker(found);
    Instance * q = blocker ? blocker : found;
    if (!blocker) ScrollIntoView(parent, q);
    ChangeActivation(q, true, true, true, true, nullptr, nullptr);
    auto * qd = Of(q);
    if (Flag(q, WindowBits::tabCycle) && qd->cycleList.first && !State(q, StateFlags::destroyed)) {
      result = true;
      parent = q;
      /* The search inside starts before the group's first (backward) or after its last item. */
      link = static_cast<OldLink *>(backward ? qd->cycleList.first : qd->cycleList.last);
      link = Step(link, !backward);
      clientOnly = false;
      continue;
    }
    break;
  }
  ConsequentialMouseMove(self, false);
  return true;
}

}  // namespace zovra::gui
