/* A window's construction and deletion: the constructor's defaults and the destructor that
 * frees what the window owns and detaches what it does not.
 */
#include "gui/core/guiApplication.h"
#include "gui/core/windowController.h"
#include "gui/core/windowSkin.h"
#include "object/registry/heldReference.h"
#include "system/fileMonitor.h"
#include "gui/core/windowInternal.h"
#include "system/mutex.h"

namespace zovra::gui {

using zovra::sys::OldLink;

namespace {

/* The window is the item of its parent's children list: its links are its first two fields. */
uint32 ChildLinksOffset() { return (uint32)Window::_class->offset + offsetof(Window::Data, previous); }

}  // namespace

/* The window's file changed on disk: its OnFileModified hears of it. */
bool Window_OnFileNotify(Instance * self, zovra::sys::FileChange action, const char * param) {
  return Window::OnFileModified(self, (int)action, param);
}

bool Window::Construct(Instance * self) {
  auto * w = Of(self);
  if (Instance * monitor = zovra::sys::FileMonitor::New()) {
    eInstance_IncRef(monitor);
    w->fileMonitor = monitor;
    zovra::sys::FileMonitor::Of(monitor)->userData = self;
    zovra::sys::FileMonitor::Of(monitor)->fileChange = zovra::sys::FileChanges::modified;
    zovra::sys::FileMonitor::OnFileNotify.SetOn(monitor, &Window_OnFileNotify);
  }
  if (guiApp) GuiApplication::Initialize(guiApp, true);
  SkinInstance(self);
  SetState(self, StateFlags::visibleRequested, true);
  w->children.offset = ChildLinksOffset();
  w->cycleList.circ = true;
  w->orderList.circ = true;
  w->maxClientSize = {2147483647, 2147483647};
  w->background = 0xFFFFFFFFu;
  w->foreground = 0;
  for (const BitField * bit : {&StateFlags::autoCreate, &StateFlags::nativeDecorations, &StateFlags::manageDisplay,
                               &StateFlags::mergeMenus, &StateFlags::modifyVirtualArea})
    SetState(self, *bit, true);
  w->scrollLineStep = {8, 8};
  if (guiApp) {
    w->cursor = GuiApplication::GetCursor(guiApp, 0); /* the arrow */
    if (Instance * desktop = GuiApplication::Of(guiApp)->desktop) parent.Set(self, desktop);
  }
  return true;
}

void Window::Destruct(Instance * self) {
  auto * w = Of(self);
  /* The registry frees the table the instance had when its deletion began; one the destruction
     gives it (off the skin) is freed here. */
  com::Function * tableAtDeletion = self->_vTbl;
  if (Instance * parent = w->parent) {
    StopFollowingParentFont(self);
    auto * p = Of(parent);
    if (p->activeChild == self) p->activeChild = nullptr;
    if (p->activeClient == self) p->activeClient = nullptr;
  }
  /* A created window holds a reference on itself, which the tree gives back; the deletion's count
     took its place, so it is taken again first and the count comes back to the deletion's. */
  if (!State(self, StateFlags::destroyed) && State(self, StateFlags::created)) {
    eInstance_IncRef(self);
    DestroyTree(self, 0);
  }
  if (Instance * master = w->master) {
    auto * m = Of(master);
    m->slaves.Delete(m->slaves.FindLink(self));
    if (w->hotKeySlot) m->hotKeyList.Remove(w->hotKeySlot);
    if (m->defaultControl == self) m->defaultControl = nullptr;
    w->master = nullptr;
  }
  eSystem_Delete(w->hotKeySlot);
  w->hotKeySlot = nullptr;
  LeaveParent(self);
  while (auto * resource = static_cast<ResPtr *>(w->resources.first)) {
    w->resources.Remove(resource);
    if (resource->resource) eInstance_DecRef(resource->resource);
    eSystem_Delete(resource);
  }
  w->usedFont = nullptr;
  w->captionFont = nullptr;
  ReleaseHeld(w->assignedFont);
  ReleaseHeld(w->systemFont);
  /* A window does not hold its children or slaves: they stay, detached. */
  while (Instance * child = static_cast<Instance *>(w->children.first)) {
    eInstance_StopWatching(self, font.property, child);
    LeaveParent(child);
  }
  w->cycleList.Clear();
  w->orderList.Clear();
  while (auto * link = static_cast<OldLink *>(w->slaves.first)) {
    auto * slave = static_cast<Instance *>(link->data);
    if (Of(slave)->hotKeySlot) {
      w->hotKeyList.Remove(Of(slave)->hotKeySlot);
      eSystem_Delete(Of(slave)->hotKeySlot);
      Of(slave)->hotKeySlot = nullptr;
    }
    Of(slave)->master = nullptr;
    w->slaves.Delete(link);
  }
  if (!State(self, StateFlags::destroyed) && State(self, StateFlags::created)) {
    eInstance_IncRef(self);
    DestroyTree(self, 0);
  }
  eSystem_Delete(w->caption);
  eSystem_Delete(w->fileName);
  w->caption = w->fileName = nullptr;
  ReleaseHeld(w->menu);
  ReleaseHeld(w->statusBar);
  ReleaseHeld(w->savedActiveChild);
  ReleaseHeld(w->saveDialog);
  if (Instance * controller = w->controller) {
    /* The window goes: the controller has no table to give back. */
    WindowController::Of(controller)->window = nullptr;
    ReleaseHeld(w->controller);
  }
  OnDestroyed(self);
  if (w->displayMutex) {
    zovra::sys::Mutex::DeleteBlock(w->displayMutex);
    w->displayMutex = nullptr;
  }
  ReleaseHeld(w->icon);
  for (Extent * extent :
       {&w->invalidArea, &w->paintArea, &w->overPaintArea, &w->visibleArea, &w->scrollBoxes, &w->staleBack})
    extent->Empty();
  if (Extent * scratch = w->scratchExtents) {
    for (int i = 0; i < 4; i++) scratch[i].Empty();
    eSystem_Delete(scratch);
    w->scratchExtents = nullptr;
  }
  ReleaseHeld(w->fileMonitor);
  if (self->_vTbl != tableAtDeletion) {
    Class * cls = self->_class;
    if (self->_vTbl != cls->_vTbl && (void *)self->_vTbl != ClassDataOf(cls)->unskinned) eSystem_Delete(self->_vTbl);
    self->_vTbl = tableAtDeletion;
  }
}

}  // namespace zovra::gui
