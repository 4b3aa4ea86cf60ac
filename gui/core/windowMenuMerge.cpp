/* A frame's menu while its documents come and go: what earlier merges added is cleaned out, the
 * "Window" menu lists the visible documents, the window commands are enabled as the documents
 * allow, and the active document's menu is merged in.
 */
#include <cstdio>

#include "gui/core/windowControls.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowMenuCommands.h"
#include "gui/core/windowModal.h"

namespace zovra::gui {

namespace {

constexpr int maxListedWindows = 10;

/* A visible document; one being destroyed is listed no more. */
bool IsListed(Instance * w) {
  return w && !Window::Flag(w, WindowBits::nonClient) && Window::Flag(w, WindowBits::isActiveClient) &&
         Window_GetVisible(w) && !Window::State(w, StateFlags::destroyed);
}

/* "1 Caption" ... one entry per visible document, counted from the active one as the commands
   that select them count. */
void ListDocuments(Instance * self, const MenuCalls * menus) {
  auto * w = Window::Of(self);
  Instance * windowMenu = menus->findMenu(w->menu, "Window");
  if (!windowMenu || !w->activeClient) return;
  zovra::sys::OldLink * start = Window::Of(w->activeClient)->cycleItem;
  zovra::sys::OldLink * link = start;
  int n = 0;
  for (int step = 0; link && step < w->cycleList.count && n < maxListedWindows; step++) {
    auto * c = static_cast<Instance *>(link->data);
    if (IsListed(c)) {
      n++;
      char caption[captionBufferSize];
      Window_GetCaptionText(c, caption);
      char text[captionBufferSize + 8];
      snprintf(text, sizeof(text), "%d %s", n, caption);
      const MenuEntry entry{text, (Key)(n + 1), Window_MenuWindowSelectWindow, false, nullptr, 0, false, false, false};
      menus->addDynamic(windowMenu, entry, (uint64)(n - 1), self);
    }
    link = link->next;
    if (link == start) break;
  }
}

void Enable(Instance * menu, const MenuCalls * menus, MenuEntry::NotifySelectBody handler, bool enabled) {
  if (Instance * item = menus->findItem(menu, handler, 0)) menus->setItemDisabled(item, !enabled);
}

}  // namespace

void MergeMenus(Instance * self, Instance * previousClient) {
  if (!self) return;
  auto * w = Window::Of(self);
  if (w->menuBar) {
    UpdateCaption(self);
    if (!Window::State(self, StateFlags::destroyed)) {
      if (w->activeClient) SetupSystemChildren(w->activeClient);
      if (previousClient && previousClient != w->activeClient) SetupSystemChildren(previousClient);
    }
  }
  const MenuCalls * menus = windowControls.menus;
  if (w->menu && menus) {
    menus->clean(w->menu, self);
    ListDocuments(self, menus);
    Instance * client = w->activeClient;
    if (!(previousClient && client)) {
      for (auto handler : {Window_MenuWindowCloseAll, Window_MenuWindowNext, Window_MenuWindowPrevious,
                           Window_MenuWindowCascade, Window_MenuWindowTileHorz, Window_MenuWindowTileVert,
                           Window_MenuWindowArrangeIcons, Window_MenuWindowWindows})
        Enable(w->menu, menus, handler, true);
    }
    Enable(w->menu, menus, Window_MenuFileClose, client && Window::Flag(client, WindowBits::hasClose));
    Enable(w->menu, menus, Window_MenuFileSaveAll, w->documentCount > 0);
    if (Window::State(self, StateFlags::mergeMenus)) {
      for (Instance * merged : {client, w->activeChild != client ? w->activeChild : nullptr}) {
        if (!merged) continue;
        auto * m = Window::Of(merged);
        if (m->menu && m->state != WindowState::minimized) menus->merge(w->menu, m->menu, merged);
      }
    }
    /* The bar measures the entries again and lets go of any it had selected or open: cleaning may
       have freed them. */
    if (w->menuBar) menus->setShown(w->menuBar, w->menu);
  }
  Window::OnActivateClient(self, w->activeClient, previousClient);
  const uint32 border = WindowBits::borderBits.Get(w->windowFlags);
  if (!w->menuBar && !BorderBitsClass::fixed.Get(border) && w->parent && Window::Of(w->parent)->activeClient == self &&
      !Window::State(self, StateFlags::destroyed))
    MergeMenus(w->parent, nullptr);
}

}  // namespace zovra::gui
