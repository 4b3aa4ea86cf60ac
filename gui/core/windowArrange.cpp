/* The arrangements of the Window menu's commands, run on the parent of the documents: tiling side by side
 * or one above the other, cascading, and packing the minimized documents into the lowest slots.
 *
 * Tiling and cascading number the documents they place (clientIndex) in the order they visit
 * them, so the active document takes the first cell (tiling) or comes last, on top (cascading).
 * A framed document keeps its tiled place as plain offsets, so resizing the parent later does not
 * tile it again; a frameless one follows the parent.
 *
 * Each command first takes the documents it will visit, held, in visiting order: the handlers it
 * runs (state changes, activation, layout) may close or move any of them, and a document gone
 * or moved elsewhere meanwhile is passed over.
 */
#include <vector>

#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

bool Has(Instance * w, const BitField & bit) { return Window::Flag(w, bit); }
bool VisibleClient(Instance * w) { return Has(w, WindowBits::isActiveClient) && !Has(w, WindowBits::hidden); }
AnchorValue Offset(int d) { return {AnchorValueType::offset, {d}}; }
AnchorValue None() { return {AnchorValueType::none, {0}}; }

/* Still a child of `parent` and not destroyed. */
bool StillUnder(Instance * c, Instance * parent) {
  return !Window::State(c, StateFlags::destroyed) && Window::Of(c)->parent == parent;
}

/* Windows held for the length of a command. */
struct Held {
  std::vector<Instance *> windows;
  void Add(Instance * w) {
    eInstance_IncRef(w);
    windows.push_back(w);
  }
  ~Held() {
    for (Instance * w : windows) eInstance_DecRef(w);
  }
};

/* The visible clients of the parent's Tab cycle, once around. Forward: from the active child on.
   Backward: from the entry before it, ending with the active child. An active child outside the
   cycle (noCycle) starts nothing: the whole cycle is taken from its first entry forward, or from
   its last one backward. */
void CycleClients(Instance * parent, bool backward, Held * held) {
  auto * p = Window::Of(parent);
  OldLink * start = Window::Of(p->activeChild)->cycleItem;
  OldLink * link;
  if (start)
    link = backward ? start->prev : start;
  else
    link = static_cast<OldLink *>(backward ? p->cycleList.last : p->cycleList.first);
  for (int n = 0; link && n < p->cycleList.count; n++, link = backward ? link->prev : link->next) {
    auto * c = static_cast<Instance *>(link->data);
    if (c && StillUnder(c, parent) && VisibleClient(c)) held->Add(c);
  }
}

/* One document of a tiling or a cascade. A minimized one takes its slot again; another gets the
   next number, the normal state and the arrangement's anchor, then its place. */
void Arrange(Instance * parent, Instance * c, AnchorValueType type, bool activate, bool changeRootWindow, int * index,
             uint32 mods) {
  auto * w = Window::Of(c);
  if (w->state == WindowState::minimized) {
    SetWindowState(c, WindowState::minimized, false, mods);
    return;
  }
  w->clientIndex = (*index)++;
  SetWindowState(c, WindowState::normal, false, mods);
  if (activate && StillUnder(c, parent)) ChangeActivation(c, true, false, false, false, nullptr, nullptr);
  if (!StillUnder(c, parent)) return;
  Anchor a = w->anchor;
  a.left.type = type;
  Window::anchor.Set(c, a);
  if (!StillUnder(c, parent)) return;
  w->normalSizeAnchor = w->sizeAnchor;
  w->normalAnchor = w->anchor;
  if (Has(c, BorderBitsClass::fixed)) {
    /* Placed once: a framed document keeps its place when the parent changes size. */
    Placement r = ResolveAnchorsOf(c, w->anchor, w->sizeAnchor);
    Anchor plain{};
    plain.left = Offset(r.x);
    plain.top = Offset(r.y);
    plain.right = plain.bottom = None();
    w->normalAnchor = plain;
    w->normalSizeAnchor = {{r.width, r.height}, false, false};
    Window::SetState(c, StateFlags::anchored, false);
  }
  if (w->state == WindowState::normal) {
    w->effectiveAnchor = w->normalAnchor;
    w->effectiveSizeAnchor = w->normalSizeAnchor;
    Reposition(c, false, true, true, false, changeRootWindow);
  }
}

/* To the top of the parent's children as stayOnTop allows (above the last sibling that does not
   stay on top, or the very top for one that does), and to the end of its activation order. */
void BringForward(Instance * parent, Instance * c) {
  auto * p = Window::Of(parent);
  Instance * after = nullptr; /* null: the bottom */
  if (Has(c, WindowBits::stayOnTop)) {
    after = static_cast<Instance *>(p->children.last);
  } else {
    int steps = 0;
    for (auto * s = static_cast<Instance *>(p->children.last); s && steps < maxChainSteps;
         s = Window::Of(s)->previous, steps++)
      if (s != c && !Has(s, WindowBits::stayOnTop)) {
        after = s;
        break;
      }
  }
  if (after != c) p->children.Move(c, after);
  if (OldLink * item = Window::Of(c)->orderItem) {
    p->orderList.Remove(item);
    p->orderList.Add(item);
  }
  Window_Update(c, nullptr);
}

}  // namespace

void TileClients(Instance * self, AnchorValueType type, uint32 mods) {
  if (!Window::Of(self)->activeChild) return;
  eInstance_IncRef(self);
  {
    Held clients;
    CycleClients(self, false, &clients);
    int index = 0;
    Instance * first = nullptr;
    for (Instance * c : clients.windows) {
      if (!StillUnder(c, self) || !VisibleClient(c)) continue;
      if (!first) first = c;
      Arrange(self, c, type, true, true, &index, mods);
    }
    if (first && StillUnder(first, self)) ChangeActivation(first, true, true, true, true, nullptr, nullptr);
  }
  eInstance_DecRef(self);
}

void CascadeClients(Instance * self, uint32 mods) {
  if (!Window::Of(self)->activeChild) return;
  eInstance_IncRef(self);
  {
    Held clients;
    CycleClients(self, true, &clients);
    int index = 0;
    Instance * last = nullptr;
    for (Instance * c : clients.windows) {
      if (!StillUnder(c, self) || !VisibleClient(c)) continue;
      Arrange(self, c, AnchorValueType::cascade, false, false, &index, mods);
      if (!StillUnder(c, self)) continue;
      BringForward(self, c);
      last = c;
    }
    if (last && StillUnder(last, self)) ChangeActivation(last, true, true, true, true, nullptr, nullptr);
  }
  eInstance_DecRef(self);
}

void PackMinimizedClients(Instance * self, uint32 mods) {
  eInstance_IncRef(self);
  {
    Held minimized; /* hidden ones too: they keep a slot */
    int steps = 0;
    for (auto * c = static_cast<Instance *>(Window::Of(self)->children.first); c && steps < maxChainSteps;
         c = Window::Of(c)->next, steps++)
      if (Has(c, WindowBits::isActiveClient) && Window::Of(c)->state == WindowState::minimized) minimized.Add(c);
    for (Instance * c : minimized.windows)
      if (StillUnder(c, self) && Window::Of(c)->state == WindowState::minimized)
        SetWindowState(c, WindowState::minimized, false, mods);
  }
  eInstance_DecRef(self);
}

}  // namespace zovra::gui
