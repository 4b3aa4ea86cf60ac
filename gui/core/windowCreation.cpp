/* Making a window live and taking it down: Create, Destroy and DestroyTree, with the close
 * confirmation and the untitled-document numbers they use.
 *
 * References: a created window holds one on itself (Create adds two and releases one at its end;
 * DestroyTree releases it at its end), so a window nobody else holds lives from its creation to
 * its destruction. Destroy and the destructor hold one more while they work.
 */
#include <cstring>
#include <algorithm>
#include <vector>

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/timer.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowModal.h"
#include "system/mutex.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

/* A document child counts with a number; numbers freed by closed documents come back first. */
int MarkedUntitledNumber(Instance * parent) {
  std::vector<bool> marked(256, false);
  for (Instance * c = static_cast<Instance *>(Window::Of(parent)->children.first); c; c = Window::Of(c)->next) {
    auto * d = Window::Of(c);
    if (!Window::Flag(c, WindowBits::isDocument) || d->fileName || d->documentID < 1) continue;
    size_t index = (size_t)d->documentID - 1;
    /* Doubled while the number reaches the last entry, as far as a real count of children can go. */
    while (index >= marked.size() - 1 && marked.size() < (size_t)1 << 30) marked.resize(marked.size() * 2, false);
    if (index < marked.size()) marked[index] = true;
  }
  size_t first = 0;
  while (first < marked.size() && marked[first]) first++;
  return (int)first + 1;
}

/* Inserts `self` into its parent's children below the trailing stayOnTop children (unless it is
   stayOnTop itself); `last` is the parent's last child and `previousSibling` the window's own
   previous sibling, as things stood before it left the list. */
void PlaceInZOrder(Instance * self, Instance * last, Instance * previousSibling) {
  auto * p = Window::Of(Window::Of(self)->parent);
  if (!Window::Flag(self, WindowBits::stayOnTop))
    while (last && Window::Flag(last, WindowBits::stayOnTop)) last = Window::Of(last)->previous;
  /* The window itself: it keeps its place above its previous sibling (at the front without one),
     so that creating the top child does not send it to the bottom. */
  if (last == self) last = previousSibling;
  p->children.Insert(last, self);
}

/* The candidate that takes over the activation from `self`: walking back through the parent's
   order list, the nearest created, shown and not destroyed window; for a client, a client. */
Instance * ActivationCandidate(Instance * self) {
  auto * w = Window::Of(self);
  if (!w->orderItem || !w->parent) return nullptr;
  bool client = Window::Flag(self, WindowBits::isActiveClient) && !Window::Flag(self, WindowBits::nonClient);
  int steps = 0;
  for (OldLink * item = w->orderItem->prev; item && item != w->orderItem && steps < maxChainSteps;
       item = item->prev, steps++) {
    auto * c = static_cast<Instance *>(item->data);
    if (Window::Flag(c, WindowBits::hidden) || Destroyed(c) || !Created(c)) continue;
    if (client && (!Window::Flag(c, WindowBits::isActiveClient) || Window::Flag(c, WindowBits::nonClient))) continue;
    return c;
  }
  return nullptr;
}

/* Stops every running timer whose window is `self`. */
void StopWindowTimers(Instance * self) {
  std::vector<Instance *> timers;
  for (auto * t = static_cast<Instance *>(GuiApplication::Of(guiApp)->timers.first); t; t = Timer::Of(t)->next)
    if (Timer::Of(t)->userData == self) timers.push_back(t);
  for (Instance * t : timers) Timer::Stop(t);
}

/* Back to the unskinned functions. */
void UnskinInstance(Instance * self) {
  Class * cls = self->_class;
  auto * unskinned = reinterpret_cast<com::Function *>(Window::ClassDataOf(cls)->unskinned);
  if (!unskinned || unskinned == cls->_vTbl || self->_vTbl == unskinned) return;
  if (self->_vTbl == cls->_vTbl) {
    /* A table of its own: the registry frees an instance's table that is not its class's, and
       the unskinned table is the class's again once the skin comes off. */
    auto * own = static_cast<com::Function *>(eSystem_New(sizeof(com::Function) * cls->vTblSize));
    if (!own) return;
    memcpy(own, unskinned, sizeof(com::Function) * cls->vTblSize);
    self->_vTbl = own;
    return;
  }
  for (int slot = 0; slot < cls->vTblSize; slot++)
    if (self->_vTbl[slot] == cls->_vTbl[slot]) self->_vTbl[slot] = unskinned[slot];
}

/* Failure of Create after its lists were set up: the window stays in them, `createRequested`
   kept, so that a later Create tries again. What the display's set-up and the graphics' load
   made (the root's display and system window, the loaded fonts) goes, as a destruction takes it:
   the next attempt makes it again. */
bool CreationFailed(Instance * self, bool wasVisible) {
  auto * w = Window::Of(self);
  UnloadGraphics(self, true);
  w->rootWindow = nullptr;
  Window::SetState(self, StateFlags::created, false);
  Window::SetFlag(self, WindowBits::hidden, !wasVisible);
  if (w->master && Window::Of(w->master)->modalSlave == self) Window::Of(w->master)->modalSlave = nullptr;
  return false;
}

/* What Create does once the root and display are set up (steps 19.1-19.17); false to fail. */
bool CreateLive(Instance * self, bool wasVisible) {
  auto * w = Window::Of(self);
  Window::SetState(self, StateFlags::created, true);
  if (!Window::OnCreate(self) || !LoadGraphics(self, true, false)) return false;
  if (!w->assignedFont) FollowParentFont(self);
  if (Window::Flag(self, WindowBits::hasMenuBar)) MakeMenuBar(self);
  if (w->statusBar) Window::Create(w->statusBar);
  SetupSystemChildren(self);
  MergeMenus(self, nullptr);
  ApplyStateLayout(self, w->state);
  /* A created child moves up among its siblings (above the last one not staying on top), and its
     creation may free siblings (the parent holds no reference on its children, and an uncreated
     child may have none to take), so no place in the list outlives a creation: the walk starts
     again from the first after each child, each child tried once. */
  std::vector<Instance *> tried;
  for (bool again = true; again;) {
    again = false;
    for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Window::Of(c)->next)
      if (!Created(c) && (Window::State(c, StateFlags::autoCreate) || Window::State(c, StateFlags::createRequested)) &&
          std::find(tried.begin(), tried.end(), c) == tried.end()) {
        tried.push_back(c);
        Window::Create(c);
        again = true;
        break;
      }
  }
  for (bool again = true; again;) {
    again = false;
    for (auto * link = static_cast<OldLink *>(w->slaves.first); link; link = link->next) {
      auto * s = static_cast<Instance *>(link->data);
      if (Created(s) || !(Window::State(s, StateFlags::autoCreate) || Window::State(s, StateFlags::createRequested)))
        continue;
      if (Window::Create(s)) {
        again = true;
        break;
      }
    }
  }
  if (Window::OnPostCreate(self)) Window::OnApplyGraphics(self);
  Instance * parent = w->parent;
  if (Window::Flag(self, WindowBits::isActiveClient) && wasVisible && parent) {
    Window::Of(parent)->visibleClientCount--;
    if (w->state == WindowState::minimized) Window::Of(parent)->minimizedClientCount--;
  }
  if (parent) Window::OnChildAddedOrRemoved(parent, self, false);
  /* Shown, the window is activated or flashed as its creation asks, by the visible setter alone. */
  Window::visible.Set(self, wasVisible);
  SetRootIcon(self);
  if (wasVisible) UpdateCaption(self);
  if (!Destroyed(self) && w->rootWindow) ConsequentialMouseMove(w->rootWindow, false);
  return true;
}

}  // namespace

int NextUntitledNumber(Instance * parent) {
  int number = MarkedUntitledNumber(parent);
  Window::Of(parent)->documentCount++;
  return number;
}

bool Window::Create(Instance * self) {
  auto * w = Of(self);
  if (State(self, StateFlags::created)) return true;
  Instance * desktop = DesktopWindow();
  if (!guiApp || !InterfaceDriver() || !desktop) return false;
  if (Flag(self, WindowBits::embedded) && w->parent != desktop) parent.Set(self, desktop);
  if (!w->parent) parent.Set(self, desktop);
  Instance * last = static_cast<Instance *>(Of(w->parent)->children.last);
  /* Asked for before its parent or master is live: it is created with them. */
  bool waits =
      (w->parent != desktop && !Created(w->parent)) || (w->master && w->master != desktop && !Created(w->master));
  if (waits) {
    SetState(self, StateFlags::createRequested, true);
    return false;
  }
  StopFollowingParentFont(self);
  if (!w->master) master.Set(self, w->parent);
  if (Window_GetPrivateIsModal(self) && Of(w->master)->modalSlave) master.Set(self, Of(w->master)->modalSlave);

  Instance * previousSibling = w->previous;
  Of(w->parent)->children.Remove(self);
  Instance * theMaster = w->master;
  Of(theMaster)->slaves.Delete(Of(theMaster)->slaves.FindLink(self));
  if (w->parent == desktop && !w->displayMutex) {
    w->displayMutex = zovra::sys::Mutex::New();
  }
  if (Flag(self, WindowBits::isDocument)) {
    Of(w->parent)->documentCount--;
    w->documentID = NextUntitledNumber(w->parent);
  }
  PlaceInZOrder(self, last, previousSibling);
  if (!w->driverClass) w->driverClass = Of(w->parent)->driverClass;
  SetState(self, StateFlags::destroyed, false);
  if (Window_GetPrivateIsModal(self)) Of(theMaster)->modalSlave = self;
  w->windowArea = {2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1};
  eInstance_IncRef(self);
  eInstance_IncRef(self);
  auto * link = static_cast<OldLink *>(eSystem_New0(sizeof(OldLink)));
  link->data = self;
  Of(theMaster)->slaves.Add(link);
  if (w->hotKeyValue && !w->hotKeySlot) {
    w->hotKeySlot = static_cast<HotKeySlot *>(eSystem_New0(sizeof(HotKeySlot)));
    *w->hotKeySlot = {nullptr, nullptr, self, w->hotKeyValue};
    Of(theMaster)->hotKeyList.Add(w->hotKeySlot);
  }
  if (Flag(self, WindowBits::isDefault) && !Of(theMaster)->defaultControl) Of(theMaster)->defaultControl = self;
  w->normalAnchor = w->anchor;
  w->effectiveAnchor = w->normalAnchor;
  w->normalSizeAnchor = w->sizeAnchor;
  w->effectiveSizeAnchor = w->normalSizeAnchor;
  bool wasVisible = !Flag(self, WindowBits::hidden);
  SetFlag(self, WindowBits::hidden, true);
  SetState(self, StateFlags::shown, false);
  SetState(self, StateFlags::createRequested, true);

  bool result = SetupDisplay(self) && CreateLive(self, wasVisible);
  /* A failed creation gives back both references: the window holds itself only while created. */
  if (!result) {
    CreationFailed(self, wasVisible);
    eInstance_DecRef(self);
  }
  eInstance_DecRef(self);
  return result;
}

/* A confirmation runs once at a time for a window; a modified document asks whether to save it
   first. */
bool CloseConfirmation(Instance * self, bool parentClosing) {
  auto * w = Window::Of(self);
  if (Window::State(self, StateFlags::closing)) return false;
  Window::SetState(self, StateFlags::closing, true);
  bool result = Window::OnClose(self, parentClosing);
  if (result && Window::Flag(self, WindowBits::isDocument) && Window::State(self, StateFlags::modifiedDocument))
    result = AskToSaveChanges(self);
  std::vector<Instance *> asked;
  for (auto * link = static_cast<OldLink *>(w->slaves.first); result && link; link = link->next) {
    auto * s = static_cast<Instance *>(link->data);
    if (Window::Of(s)->parent == self || !IsSelfOrAncestor(self, s)) result = CloseConfirmation(s, true);
  }
  for (Instance * c = static_cast<Instance *>(w->children.first); result && c; c = Window::Of(c)->next)
    if (Window::Of(c)->master != self) result = CloseConfirmation(c, true);
  Window::SetState(self, StateFlags::closing, false);
  return result;
}

bool Window::Destroy(Instance * self, int64 code) {
  if (!self) return false;
  if (!State(self, StateFlags::destroyed) && !CloseConfirmation(self, false)) return false;
  eInstance_IncRef(self);
  bool result = DestroyTree(self, code);
  if (result) {
    SetState(self, StateFlags::autoCreate, false);
    SetState(self, StateFlags::createRequested, false);
  }
  eInstance_DecRef(self);
  return result;
}

bool Window::DestroyTree(Instance * self, int64 code) {
  auto * w = Of(self);
  StopFollowingParentFont(self);
  if (!State(self, StateFlags::created) || State(self, StateFlags::destroyed)) return true;
  w->returnCode = code;
  AcquireWindowInput(self, false);
  SetState(self, StateFlags::destroyed, true);
  if (w->hotKeySlot) {
    if (w->master) Of(w->master)->hotKeyList.Remove(w->hotKeySlot);
    eSystem_Delete(w->hotKeySlot);
    w->hotKeySlot = nullptr;
  }
  auto * app = GuiApplication::Of(guiApp);
  if (app->prevWindow == self) {
    app->prevWindow = nullptr;
    OnMouseLeave(self, 0);
  }
  if (app->caretOwner == self) {
    Interface::SetCaret(InterfaceDriver(), 0, 0, 0);
    Window_UpdateCaret(self);
    app->caretVisible = false;
  }
  Instance * candidate = ActivationCandidate(self);
  Instance * parent = w->parent;
  if (State(self, StateFlags::shown) && Flag(self, WindowBits::isActiveClient) && parent) {
    Of(parent)->visibleClientCount--;
    if (w->state == WindowState::minimized) Of(parent)->minimizedClientCount--;
  }
  SetState(self, StateFlags::created, false);
  SetState(self, StateFlags::shown, false);
  if (w->master && !State(w->master, StateFlags::destroyed) && Of(w->master)->defaultControl == self)
    Of(w->master)->defaultControl = nullptr;
  if (parent) OnChildAddedOrRemoved(parent, self, true);
  if (parent && !State(parent, StateFlags::destroyed)) {
    auto * p = Of(parent);
    if (p->activeChild == self || app->interimWindow == self) {
      if (State(self, StateFlags::active) && candidate)
        ChangeActivation(candidate, true, false, false, w->rootWindow == self, nullptr, nullptr);
      if (p->activeClient == self) {
        p->activeClient = nullptr;
        MergeMenus(parent, nullptr);
      } else if (app->interimWindow != self) {
        Instance * client = p->activeClient;
        if (p->activeChild == self) p->activeChild = nullptr;
        if (!Flag(self, WindowBits::nonClient) && Flag(self, WindowBits::isActiveClient) && p->activeClient == self)
          p->activeClient = nullptr;
        MergeMenus(parent, client);
      }
      if (p->activeChild == self) p->activeChild = nullptr;
    } else if (p->activeClient == self) {
      p->activeClient = candidate;
      MergeMenus(parent, self);
    }
  }
  if (app->interimWindow == self) app->interimWindow = nullptr;
  SetState(self, StateFlags::active, false);
  if (Window_GetPrivateIsModal(self) && w->master && Of(w->master)->modalSlave == self)
    Of(w->master)->modalSlave = nullptr;
  if (parent) {
    if (!app->caretOwner && Of(parent)->caretSize) {
      app->caretOwner = parent;
      Window_UpdateCaret(parent);
      Window_Update(parent, nullptr);
    }
    ShrinkParentArea(self);
  }
  w->invalidArea.Empty();
  w->staleBack.Empty();
  w->scrollBoxes.Empty();
  UnloadGraphics(self, true);
  if (Instance * saved = w->savedActiveChild) {
    w->savedActiveChild = nullptr;
    eInstance_DecRef(saved);
  }
  w->menuBar = w->sbh = w->sbv = nullptr;
  if (w->master && !State(w->master, StateFlags::destroyed))
    NotifyDestroyed.Through(self, w->master, self, w->returnCode);
  StopWindowTimers(self);
  if (app->windowMoving == self) EndMoving(self);
  /* The window hears that its capture went, as a press it began ends here without its release. */
  if (app->windowCaptured == self) {
    Window::ReleaseCapture(self);
    OnMouseCaptureLost(self);
  }
  if (w->rootWindow && w->rootWindow != self) ConsequentialMouseMove(w->rootWindow, false);
  w->rootWindow = nullptr;
  OnDestroy(self);
  for (bool again = true; again;) {
    again = false;
    for (Instance * c = static_cast<Instance *>(w->children.first); c; c = Of(c)->next)
      if (State(c, StateFlags::created) && !State(c, StateFlags::destroyed)) {
        DestroyTree(c, 0);
        again = true;
        break;
      }
  }
  for (bool again = true; again;) {
    again = false;
    for (auto * link = static_cast<OldLink *>(w->slaves.first); link; link = link->next) {
      auto * s = static_cast<Instance *>(link->data);
      if (State(s, StateFlags::created) && !State(s, StateFlags::destroyed)) {
        DestroyTree(s, 0);
        again = true;
        break;
      }
    }
  }
  if (app->caretOwner == self) app->caretOwner = nullptr;
  w->minimizeButton = w->maximizeButton = w->closeButton = nullptr;
  w->activeChild = nullptr;
  if (parent) {
    Box covered{w->scrolledPosition.x, w->scrolledPosition.y, w->scrolledPosition.x + w->size.w - 1,
                w->scrolledPosition.y + w->size.h - 1};
    if (Flag(self, WindowBits::nonClient)) {
      covered.left -= Of(parent)->clientStart.x;
      covered.right -= Of(parent)->clientStart.x;
      covered.top -= Of(parent)->clientStart.y;
      covered.bottom -= Of(parent)->clientStart.y;
    }
    Window_Update(parent, &covered);
  }
  UnskinInstance(self);
  eInstance_DecRef(self);
  return true;
}

}  // namespace zovra::gui
