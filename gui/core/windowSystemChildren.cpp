/* The children a window makes for itself: its scroll bars. (The decoration buttons are placed
 * by the skin and not made here yet.)
 */
#include <algorithm>

#include "gui/controls/scrollBar.h"
#include "gui/core/windowInternal.h"
#include "gui/core/windowLayout.h"

namespace zovra::gui {

bool ScrollBarNotify(Instance * self, Instance * bar, controls::ScrollBarAction action, int position, uint32 key);

namespace {

using controls::ScrollBar;

/* Makes or destroys one of the window's bars as its flag asks; true when one was made. */
bool SetupBar(Instance * self, bool horizontal) {
  auto * w = Window::Of(self);
  Instance *& bar = horizontal ? w->sbh : w->sbv;
  bool wanted = Window::Flag(self, horizontal ? WindowBits::hasHorzScroll : WindowBits::hasVertScroll);
  if (!wanted) {
    if (Instance * old = bar) {
      bar = nullptr;
      Window::Destroy(old, 0);
    }
    return false;
  }
  if (bar || !ScrollBar::_class) return false;
  Instance * made = ScrollBar::New();
  if (!made) return false;
  bar = made;
  Window::parent.Set(made, self);
  Window::master.Set(made, self);
  ScrollBar::direction.Set(made,
                           horizontal ? controls::ScrollDirection::horizontal : controls::ScrollDirection::vertical);
  ScrollBar::windowOwned.Set(made, true);
  Window::inactive.Set(made, true);
  Window::nonClient.Set(made, true);
  ScrollBar::snap.Set(made, (horizontal ? ScrollFlagsClass::snapX : ScrollFlagsClass::snapY).Get(w->scrollFlags));
  eInstance_SetMethod(made, "NotifyScrolling", reinterpret_cast<void *>(&ScrollBarNotify));
  Window::Create(made);
  return true;
}

}  // namespace

void SetupSystemChildren(Instance * self) {
  auto * w = Window::Of(self);
  Point scroll = w->scroll;
  bool made = SetupBar(self, true);
  made = SetupBar(self, false) || made;
  if (made) {
    SetScrollLineStep(self, w->scrollLineStep.x, w->scrollLineStep.y);
    if (w->sbh) ScrollBar::lineStep.Set(w->sbh, std::max(1, w->scrollLineStep.x));
    if (w->sbv) ScrollBar::lineStep.Set(w->sbv, std::max(1, w->scrollLineStep.y));
    RefreshScrollBars(self, true, true);
  }
  Window::UpdateNonClient(self);
  if (made) {
    if (w->sbh) ScrollBar::thumbPosition.Set(w->sbh, scroll.x);
    if (w->sbv) ScrollBar::thumbPosition.Set(w->sbv, scroll.y);
  }
}

}  // namespace zovra::gui
