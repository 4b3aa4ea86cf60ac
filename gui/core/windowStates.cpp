/* Window states: normal, minimized (a slot in the row along the bottom of the parent) and
 * maximized (all four edges at offset 0), each applied through the effective anchor pair.
 */
#include <algorithm>
#include <vector>

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

namespace {

bool TextMode() { return guiApp && GuiApplication::Of(guiApp)->textMode; }
bool VisibleClient(Instance * w) {
  return Window::Flag(w, WindowBits::isActiveClient) && !Window::Flag(w, WindowBits::hidden);
}
AnchorValue Offset(int d) { return {AnchorValueType::offset, {d}}; }

/* The lowest slot index no other minimized child of the parent holds. The table grows with the
   indexes it must mark, so it stays as small as the slots in use. */
int FreeMinimizedSlot(Instance * self) {
  Instance * parent = Window::Of(self)->parent;
  if (!parent) return 0;
  std::vector<bool> taken(256, false);
  int steps = 0;
  for (auto * c = static_cast<Instance *>(Window::Of(parent)->children.first); c && steps < maxChainSteps;
       c = Window::Of(c)->next, steps++) {
    auto * cd = Window::Of(c);
    if (c == self || cd->state != WindowState::minimized || cd->minimizedSlot < 0) continue;
    /* A slot far beyond the number of children cannot be the lowest free one. */
    if (cd->minimizedSlot > Window::Of(parent)->children.count) continue;
    while ((size_t)cd->minimizedSlot >= taken.size() - 1) taken.resize(taken.size() * 2, false);
    taken[cd->minimizedSlot] = true;
  }
  return (int)(std::find(taken.begin(), taken.end(), false) - taken.begin());
}

}  // namespace

void ApplyStateLayout(Instance * self, WindowState state) {
  auto * w = Window::Of(self);
  WindowState previous = w->state;
  if (previous != state) w->previousState = previous;
  w->state = state;
  Instance * parent = w->parent;
  /* A root with native decorations is framed by the system, whose driver reports the place and
     size it gives back through ExternalPosition. The layout places the root here all the same,
     so that its geometry is the toolkit's until that report comes (or on a driver that sends none). */
  {
    bool client = parent && VisibleClient(self);
    if (client && previous == WindowState::minimized) Window::Of(parent)->minimizedClientCount--;
    if (state == WindowState::minimized) {
      w->minimizedSlot = FreeMinimizedSlot(self);
      if (client) Window::Of(parent)->minimizedClientCount++;
      int perRow = std::max(1, (parent ? Window::Of(parent)->clientSize.w : 0) / MINIMIZED_WIDTH);
      Anchor a{};
      a.left = Offset(w->minimizedSlot % perRow * MINIMIZED_WIDTH);
      a.right = {AnchorValueType::none, {0}};
      a.top = {AnchorValueType::none, {0}};
      a.bottom = Offset((TextMode() ? 16 : 24) * (w->minimizedSlot / perRow));
      w->effectiveAnchor = a;
      w->effectiveSizeAnchor = {{MINIMIZED_WIDTH, 0}, false, false};
    } else if (state == WindowState::maximized) {
      Anchor a{};
      a.left = a.top = a.right = a.bottom = Offset(0);
      w->effectiveAnchor = a;
      w->effectiveSizeAnchor = {};
    } else {
      w->effectiveAnchor = w->normalAnchor;
      w->effectiveSizeAnchor = w->normalSizeAnchor;
    }
    Reposition(self, true, true, true, false, true);
    if (parent && !Window::Flag(self, WindowBits::inactive) && !Window::Flag(self, WindowBits::interim) &&
        Window::Of(parent)->activeClient == self)
      MergeMenus(parent, nullptr);
  }
  SetupSystemChildren(self);
}

void SetWindowState(Instance * self, WindowState state, bool, uint32 mods) {
  auto * w = Window::Of(self);
  if (!Created(self)) {
    w->state = state;
    return;
  }
  if (state != w->state && !Window::OnStateChange(self, state, mods)) return;
  EndMoving(self);
  bool root = w->rootWindow == self && InterfaceDriver();
  if (root) Interface::SetRootWindowState(InterfaceDriver(), self, (int)state, !Window::Flag(self, WindowBits::hidden));
  ApplyStateLayout(self, state);
  if (root && !Window::State(self, StateFlags::nativeDecorations))
    Interface::PositionRootWindow(InterfaceDriver(), self, w->position.x, w->position.y, w->size.w, w->size.h, true,
                                  true);
  Instance * parent = w->parent;
  if (parent && w->state != WindowState::maximized && Window::Flag(self, WindowBits::hasMaximize)) {
    int steps = 0;
    for (auto * c = static_cast<Instance *>(Window::Of(parent)->children.first); c && steps < maxChainSteps;
         c = Window::Of(c)->next, steps++)
      if (c != self && Window::Of(c)->state == WindowState::maximized) ApplyStateLayout(c, WindowState::normal);
  }
  if (parent && !Window::Flag(self, WindowBits::nonClient) && (w->sbh || w->sbv) && self != Window::Of(parent)->sbh &&
      self != Window::Of(parent)->sbv)
    RefreshScrollBars(parent, true, true);
  if (w->rootWindow) ConsequentialMouseMove(w->rootWindow, false);
}

}  // namespace zovra::gui
