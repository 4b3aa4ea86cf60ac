/* The text caret: the system caret follows the focused window's, and the toolkit's own caret, a
   two-pixel column drawn by the repaint, is invalidated where it was and where it goes. */
#include <algorithm>

#include "gui/core/guiApplication.h"
#include "gui/core/interface.h"
#include "gui/core/windowInternal.h"

namespace zovra::gui {

namespace {

/* Where the caret was last drawn, in scroll-adjusted client coordinates: one for the program. */
struct LastCaret {
  Instance * window = nullptr;
  int x = 0, y = 0, size = 0;
} lastCaret;

void HideSystemCaret() {
  if (InterfaceDriver()) Interface::SetCaret(InterfaceDriver(), 0, 0, 0);
}

}  // namespace

void Window_UpdateCaret(Instance * self) { Window_UpdateCaret(self, false, false); }

void Window_UpdateCaret(Instance * self, bool forceUpdate, bool erase) {
  if (!guiApp) return;
  auto * app = GuiApplication::Of(guiApp);
  if (app->caretOwner != self) return;
  auto * w = Window::Of(self);
  const int x = w->caretPosition.x - w->scroll.x, y = w->caretPosition.y - w->scroll.y;
  if ((!erase && !w->caretSize) || x < w->clientArea.left || x > w->clientArea.right || y < w->clientArea.top ||
      y > w->clientArea.bottom) {
    HideSystemCaret();
    lastCaret.window = nullptr;
    app->caretVisible = false;
    return;
  }
  const bool same = lastCaret.window == self;
  if (!erase) {
    if (InterfaceDriver())
      Interface::SetCaret(InterfaceDriver(), w->absPosition.x + x + w->clientStart.x,
                          w->absPosition.y + y + w->clientStart.y, w->caretSize);
    app->caretVisible = true;
    if (same && lastCaret.x == x && lastCaret.y == y && lastCaret.size == w->caretSize && !forceUpdate) return;
  }
  Box box{x + 1, y, x + 2, y + w->caretSize - 1};
  if (same)
    box = {std::min(lastCaret.x + 1, x + 1), std::min(lastCaret.y, y), std::max(lastCaret.x + 2, x + 2),
           std::max(y + w->caretSize - 1, lastCaret.y + lastCaret.size - 1)};
  Window_Update(app->caretOwner, &box);
  if (!erase) lastCaret = {self, x, y, w->caretSize};
}

void Window_SetCaret(Instance * self, int x, int y, int size) {
  if (Window::State(self, StateFlags::destroyed) || !guiApp) return;
  auto * app = GuiApplication::Of(guiApp);
  auto * w = Window::Of(self);
  w->caretPosition = {x, y};
  w->caretSize = size;
  const bool active = Window::State(self, StateFlags::active);
  if (active && !Window::Flag(self, WindowBits::interim)) {
    const bool takes = Window::State(self, StateFlags::shown) || !app->caretOwner;
    if (size) {
      if (takes) app->caretOwner = self;
      Window_UpdateCaret(self, false, false);
      return;
    }
    /* The drawn caret is erased while the window still owns it: an owner cleared first would
       make the erase pass it by and leave the old column on the screen. */
    HideSystemCaret();
    Window_UpdateCaret(self, false, true);
    app->caretVisible = false;
    if (takes) app->caretOwner = nullptr;
    return;
  } else if (!(active && Window::Flag(self, WindowBits::inactive))) {
    return;
  }
  HideSystemCaret();
  Window_UpdateCaret(self, false, true);
  app->caretVisible = false;
}

}  // namespace zovra::gui
